"""Conversions in batches: many values for one call into the library.

A batch is cut into chunks of ``CHUNK_SIZE`` values, each converted by one
call, so that the text and arrays handed to the library stay small whatever
the batch's length, and the ``iter_`` forms hold one chunk at a time.
"""

from __future__ import annotations

import ctypes
import itertools
from array import array
from typing import (
    Any,
    Callable,
    Iterable,
    Iterator,
    List,
    Optional,
    Sequence,
    Tuple,
    TypeVar,
    Union,
    cast,
    overload,
)

from . import _convert, _library, _native
from ._convert import Text, check_device_id, encode, raise_pending
from ._errors import ConversionError, raise_status

T = TypeVar("T")

# Small enough that a chunk's text and results stay in the processor's
# caches: a million values go about a third quicker than in one chunk.
CHUNK_SIZE = 16384

_lib = _native.library
_OK = _library.OK
_E_CONVERSION = _library.E_CONVERSION
_E_ARGUMENT = _library.E_ARGUMENT
_DN_ROOM = _library.DEVID_DN_MAX + 1
# The array.array code of C's uint32_t.
_ID_CODE = next(code for code in "IL" if array(code).itemsize == 4)
_ZERO_IDS = array(_ID_CODE, [0])
_ID_0_BYTES = array(_ID_CODE, [0]).tobytes()
_ID_1_BYTES = array(_ID_CODE, [1]).tobytes()
# C's int, of the statuses.
_ZERO_STATUSES = array("i", [0])
_LINE_END = b"\n"


class _Raise:
    """The default of ``default``: a failed DN raises ConversionError."""

    def __repr__(self) -> str:
        return "<raise>"


_RAISE: Any = _Raise()

BatchFunction = Callable[..., int]


def _chunks(values: Iterable[T], size: int) -> Iterator[Sequence[T]]:
    if isinstance(values, (list, tuple)):
        for start in range(0, len(values), size):
            yield values[start : start + size]
        return
    iterator = iter(values)
    while True:
        chunk = list(itertools.islice(iterator, size))
        if not chunk:
            return
        yield chunk


def _collect(parts: Iterator[List[T]]) -> List[T]:
    result: Optional[List[T]] = None
    for part in parts:
        if result is None:
            result = part
        else:
            result.extend(part)
    return [] if result is None else result


def _check_chunk_size(chunk_size: int, largest: int) -> int:
    """`chunk_size`, a positive int of at most `largest`, the largest count
    of the library's batch function: up to it no size of a chunk wraps."""
    if isinstance(chunk_size, bool) or not isinstance(chunk_size, int) or chunk_size < 1:
        raise ValueError(f"chunk_size must be a positive int, not {chunk_size!r}")
    if chunk_size > largest:
        raise OverflowError(f"chunk_size {chunk_size} is above the library's largest, {largest}")
    return chunk_size


# A single str or bytes is iterable, but as characters or small ints, which
# a batch would take for DNs or device IDs one by one, without a word.
_NOT_A_BATCH = (str, bytes, bytearray, memoryview)


def _check_batch(values: Iterable[T], of: str) -> Iterable[T]:
    if isinstance(values, _NOT_A_BATCH):
        raise TypeError(
            f"a batch of {of} is a list or other iterable of them, not a {type(values).__name__}"
        )
    return values


# --- Device IDs to DNs -------------------------------------------------------


def _id_array(chunk: Sequence[object], start: int) -> array[int]:
    """`chunk` as an array of device IDs; raises, naming the item, for a
    value that is no device ID."""
    try:
        # The array checks each item itself, and refuses one that is no int
        # of the type's range; a bool it takes, and _holds_bool finds.
        ids = array(_ID_CODE, cast("Sequence[int]", chunk))
    except (TypeError, OverflowError):
        pass  # named below
    else:
        if not _holds_bool(ids, chunk):
            return ids
    checked = [check_device_id(value, start + offset) for offset, value in enumerate(chunk)]
    return array(_ID_CODE, checked)


def _holds_bool(ids: array[int], chunk: Sequence[object]) -> bool:
    """True when `chunk` holds a bool, which the array took as 0 or 1. Only
    the items stored as 0 or 1 are looked at, found as their bytes by
    bytes.find, which is much quicker than asking every item its type."""
    data = ids.tobytes()
    size = ids.itemsize
    for pattern in (_ID_0_BYTES, _ID_1_BYTES):
        position = data.find(pattern)
        while position >= 0:
            if position % size == 0 and type(chunk[position // size]) is bool:
                return True
            position = data.find(pattern, position + 1)
    return False


def _iter_devids(
    function: BatchFunction, device_ids: Iterable[int], chunk_size: int
) -> Iterator[List[str]]:
    """The DNs of each chunk of `device_ids`, a list per chunk."""
    buffer = None
    start = 0
    for chunk in _chunks(device_ids, chunk_size):
        if _convert._gate is not None:
            _convert._gate()
        ids = _id_array(chunk, start)
        count = len(ids)
        size = count * _DN_ROOM
        if buffer is None or len(buffer) < size:
            buffer = ctypes.create_string_buffer(size)
        length = ctypes.c_size_t()
        address = ids.buffer_info()[0]
        status = function(address, count, _LINE_END, buffer, size, ctypes.byref(length))
        raise_pending()
        if status:
            raise_status(status)
        # No DN of a device ID holds a line end.
        yield str(memoryview(buffer)[: length.value], "ascii").split("\n")
        start += count


def devids_to_fdns(device_ids: Iterable[int]) -> List[str]:
    """The FDNs of `device_ids`, a list or any iterable of ints, as a list in
    the same order; each as ``devid_to_fdn`` gives it.

    Raises TypeError or OverflowError, naming the item, for a value that is
    no device ID; nothing is returned then. A str or bytes is no batch
    (TypeError).
    """
    ids = _check_batch(device_ids, "device IDs")
    return _collect(_iter_devids(_lib.pridc_devids_to_fdns, ids, CHUNK_SIZE))


def devids_to_resdns(device_ids: Iterable[int]) -> List[str]:
    """The resource DNs of `device_ids`; as ``devids_to_fdns``."""
    ids = _check_batch(device_ids, "device IDs")
    return _collect(_iter_devids(_lib.pridc_devids_to_resdns, ids, CHUNK_SIZE))


def iter_devids_to_fdns(
    device_ids: Iterable[int], *, chunk_size: int = CHUNK_SIZE
) -> Iterator[str]:
    """The FDNs of `device_ids` one by one, converted `chunk_size` at a time:
    a generator of any length is converted in bounded memory. A value that
    is no device ID raises when its chunk is reached, before any DN of that
    chunk is given. A `chunk_size` above the library's largest count raises
    OverflowError."""
    ids = _check_batch(device_ids, "device IDs")
    size = _check_chunk_size(chunk_size, _library.DEVIDS_COUNT_MAX)
    parts = _iter_devids(_lib.pridc_devids_to_fdns, ids, size)
    return itertools.chain.from_iterable(parts)


def iter_devids_to_resdns(
    device_ids: Iterable[int], *, chunk_size: int = CHUNK_SIZE
) -> Iterator[str]:
    """The resource DNs of `device_ids` one by one; as ``iter_devids_to_fdns``."""
    ids = _check_batch(device_ids, "device IDs")
    size = _check_chunk_size(chunk_size, _library.DEVIDS_COUNT_MAX)
    parts = _iter_devids(_lib.pridc_devids_to_resdns, ids, size)
    return itertools.chain.from_iterable(parts)


# --- DNs to device IDs -------------------------------------------------------


def _encode_each(chunk: Sequence[Text], start: int) -> List[bytes]:
    parts = []
    for offset, dn in enumerate(chunk):
        try:
            parts.append(encode(dn, start + offset))
        except UnicodeEncodeError as error:
            if hasattr(error, "add_note"):  # Python 3.11
                error.add_note(f"item {start + offset} of the batch")
            raise
    return parts


def _line_joined(chunk: Sequence[Text], start: int) -> bytes:
    """The DNs of `chunk` as one text, joined with line ends."""
    try:
        return "\n".join(chunk).encode("utf-8", "surrogateescape")  # type: ignore[arg-type]
    except (TypeError, UnicodeEncodeError):
        return _LINE_END.join(_encode_each(chunk, start))  # names the item that fails


def _joined_with_a_free_byte(parts: List[bytes]) -> Optional[Tuple[bytes, bytes]]:
    """`parts` joined with a byte that none of them holds, and that byte;
    None when every byte occurs in some part."""
    present = set(b"".join(parts))
    for byte in range(256):
        if byte not in present:
            delimiter = bytes((byte,))
            return delimiter.join(parts), delimiter
    return None


def _failed(statuses: array[int], first: int) -> Iterator[int]:
    """The indexes of the failed items, from `first` on. A status is
    PRIDC_OK (0) or PRIDC_E_CONVERSION (-1, all bits set), so a failed item
    is the next 0xFF byte, which bytes.find reaches at C speed."""
    data = statuses.tobytes()
    size = statuses.itemsize
    position = data.find(b"\xff", first * size)
    while position >= 0:
        index = position // size
        yield index
        position = data.find(b"\xff", (index + 1) * size)


def _single(function: BatchFunction, dn: Text, index: int, default: Any) -> Any:
    data = encode(dn, index)
    result = ctypes.c_uint32()
    status = function(data, len(data), ctypes.byref(result))
    raise_pending()
    if status == _OK:
        return result.value
    if status == _E_CONVERSION and default is not _RAISE:
        return default
    raise_status(status, dn, index)


def _singles(
    function: BatchFunction, chunk: Sequence[Text], start: int, default: Any
) -> Iterator[List[Any]]:
    """The device IDs of `chunk` by single calls; without a default, those
    before the first failure, then ConversionError."""
    converted = []
    for offset, dn in enumerate(chunk):
        try:
            converted.append(_single(function, dn, start + offset, default))
        except ConversionError:
            if converted:
                yield converted
            raise
    yield converted


def _iter_dns(
    batch: BatchFunction, single: BatchFunction, dns: Iterable[Text], default: Any, chunk_size: int
) -> Iterator[List[Any]]:
    """The device IDs of each chunk of `dns`, a list per chunk."""
    start = 0
    for chunk in _chunks(dns, chunk_size):
        if _convert._gate is not None:
            _convert._gate()
        count = len(chunk)
        ids = _ZERO_IDS * count
        statuses = None if default is _RAISE else _ZERO_STATUSES * count
        first_failed = ctypes.c_size_t()

        def convert(data: bytes, delimiter: bytes) -> int:
            return batch(
                data,
                len(data),
                delimiter,
                ids.buffer_info()[0],
                None if statuses is None else statuses.buffer_info()[0],
                count,
                ctypes.byref(first_failed),
            )

        status = convert(_line_joined(chunk, start), _LINE_END)
        raise_pending()
        if status == _E_ARGUMENT:
            # The library counted more than count - 1 line ends: some DN holds one.
            joined = _joined_with_a_free_byte(_encode_each(chunk, start))
            if joined is None:
                # Every byte occurs in some DN of the chunk: one call a DN.
                yield from _singles(single, chunk, start, default)
                start += count
                continue
            status = convert(*joined)
            raise_pending()
        if status == _OK:
            yield ids.tolist()
        elif status != _E_CONVERSION:
            raise_status(status)
        elif statuses is None:
            # The IDs before the first failure are given, then it raises.
            index = first_failed.value
            if index:
                yield ids[:index].tolist()
            raise ConversionError(chunk[index], start + index)
        else:
            result: List[Any] = ids.tolist()
            for offset in _failed(statuses, first_failed.value):
                result[offset] = default
            yield result
        start += count


@overload
def fdns_to_devids(fdns: Iterable[Text]) -> List[int]: ...
@overload
def fdns_to_devids(fdns: Iterable[Text], default: T) -> List[Union[int, T]]: ...


def fdns_to_devids(fdns: Iterable[Text], default: Any = _RAISE) -> List[Any]:
    """The device IDs of `fdns`, a list or any iterable of str or bytes, as a
    list in the same order; each as ``fdn_to_devid`` reads it.

    An FDN that does not convert raises ConversionError naming the first such
    item (its ``index`` and ``value``), or, when `default` is given, gives
    `default` (None, say) in its place. Either way every FDN of its chunk was
    converted, and each failure traced. A value that is not text raises
    TypeError, naming the item; so does a str or bytes given as the batch.
    """
    batch, single = _lib.pridc_fdns_to_devids, _lib.pridc_fdn_to_devid
    parts = _iter_dns(batch, single, _check_batch(fdns, "DNs"), default, CHUNK_SIZE)
    return _collect(parts)


@overload
def resdns_to_devids(resdns: Iterable[Text]) -> List[int]: ...
@overload
def resdns_to_devids(resdns: Iterable[Text], default: T) -> List[Union[int, T]]: ...


def resdns_to_devids(resdns: Iterable[Text], default: Any = _RAISE) -> List[Any]:
    """The device IDs of `resdns`; as ``fdns_to_devids``."""
    batch, single = _lib.pridc_resdns_to_devids, _lib.pridc_resdn_to_devid
    return _collect(_iter_dns(batch, single, _check_batch(resdns, "DNs"), default, CHUNK_SIZE))


@overload
def iter_fdns_to_devids(fdns: Iterable[Text], *, chunk_size: int = ...) -> Iterator[int]: ...
@overload
def iter_fdns_to_devids(
    fdns: Iterable[Text], default: T, *, chunk_size: int = ...
) -> Iterator[Union[int, T]]: ...


def iter_fdns_to_devids(
    fdns: Iterable[Text], default: Any = _RAISE, *, chunk_size: int = CHUNK_SIZE
) -> Iterator[Any]:
    """The device IDs of `fdns` one by one, converted `chunk_size` at a time:
    a generator of any length is converted in bounded memory. Failures as
    for ``fdns_to_devids``: without `default`, every ID before the first
    failure is given, then ConversionError is raised."""
    batch, single = _lib.pridc_fdns_to_devids, _lib.pridc_fdn_to_devid
    size = _check_chunk_size(chunk_size, _library.DNS_COUNT_MAX)
    parts = _iter_dns(batch, single, _check_batch(fdns, "DNs"), default, size)
    return itertools.chain.from_iterable(parts)


@overload
def iter_resdns_to_devids(resdns: Iterable[Text], *, chunk_size: int = ...) -> Iterator[int]: ...
@overload
def iter_resdns_to_devids(
    resdns: Iterable[Text], default: T, *, chunk_size: int = ...
) -> Iterator[Union[int, T]]: ...


def iter_resdns_to_devids(
    resdns: Iterable[Text], default: Any = _RAISE, *, chunk_size: int = CHUNK_SIZE
) -> Iterator[Any]:
    """The device IDs of `resdns` one by one; as ``iter_fdns_to_devids``."""
    batch, single = _lib.pridc_resdns_to_devids, _lib.pridc_resdn_to_devid
    size = _check_chunk_size(chunk_size, _library.DNS_COUNT_MAX)
    parts = _iter_dns(batch, single, _check_batch(resdns, "DNs"), default, size)
    return itertools.chain.from_iterable(parts)
