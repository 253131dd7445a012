"""Conversions one value at a time, and the rules for text, device IDs and
the first use that every call into the converter shares."""

from __future__ import annotations

import ctypes
import operator
import sys
import threading
import types
from typing import Any, Callable, Dict, Optional, TypeVar, Union

from . import _library, _native
from ._errors import raise_status

# What a DN may be given as. str is encoded as UTF-8, with the lone
# surrogates U+DC80..U+DCFF (what "surrogateescape" decoding makes of bytes
# that are not UTF-8) written back as those bytes; bytes-like values are
# taken as they are.
Text = Union[str, bytes, bytearray, memoryview]

DEVICE_ID_MAX = 0xFFFFFFFF

_lib = _native.library
_E_BUFFER = _library.E_BUFFER
room_for = _library.room_for
# A device ID's DN and its NUL always fit.
_DEVID_DN_SIZE = _library.DEVID_DN_MAX + 1
_DevIdDnBuffer = ctypes.c_char * _DEVID_DN_SIZE
_DEVID_DN_SIZE_ARGUMENT = ctypes.c_size_t(_DEVID_DN_SIZE)
_create_string_buffer = ctypes.create_string_buffer
_byref = ctypes.byref
_c_size_t = ctypes.c_size_t
_string_at = ctypes.string_at

# --- Entry -------------------------------------------------------------------
#
# Every call that reaches the converter first calls _gate unless it is None.
# It is None once the converter has been used while no trace sink into
# logging is set, so the usual call pays one global load for it. Otherwise it
# is _enter, which records the first use (after which load_settings is too
# late) and refuses a call made by a logging handler while the sink runs it:
# the sink holds the library's trace lock, which the call could need again.

_used = False
_SHARED_NAME = "_productresourceidconvert_process"


def _process_state() -> Any:
    """What every import of the package in this process shares, since the
    library it loads is one (a second import after the package's modules
    left sys.modules, or a copy under another name): whether any of them
    has used the converter, whether the trace goes to a logging sink of any
    of them and the thread that runs it, the gate updates of each, the lock
    of all that, and the exceptions the callbacks kept. Kept in sys.modules
    under a name of its own, which outlives the package's modules there."""
    holder = sys.modules.get(_SHARED_NAME)
    if holder is None:
        made = types.ModuleType(_SHARED_NAME, "What every import of the package shares.")
        made.lock = threading.Lock()  # type: ignore[attr-defined]
        made.used = False  # type: ignore[attr-defined]
        made.sink_set = False  # type: ignore[attr-defined]
        # The library never runs the sink on two threads at once.
        made.sink_thread = None  # type: ignore[attr-defined]
        made.gate_updates = []  # type: ignore[attr-defined]
        made.pending = {}  # type: ignore[attr-defined]
        holder = sys.modules.setdefault(_SHARED_NAME, made)
    return holder


_shared = _process_state()
_state_lock: threading.Lock = _shared.lock


def check_not_in_sink() -> None:
    """Raises RuntimeError when called from a logging handler that is handling
    one of the converter's trace records."""
    thread = _shared.sink_thread
    if thread is not None and thread == threading.get_ident():
        raise RuntimeError(
            "productresourceidconvert was called by a logging handler of its own trace "
            "records; the library holds its trace lock until the handler returns"
        )


def _enter() -> None:
    check_not_in_sink()
    global _used
    if not _used:
        with _state_lock:
            _used = True
            _shared.used = True
            _update_gate()


def _update_gate() -> None:
    global _gate
    _gate = _enter if _shared.sink_set or not _used else None
    if _gate_listener is not None:
        _gate_listener(_gate is None)


_gate: Optional[Callable[[], None]] = _enter
# Told whether the gate is None each time it changes: the accelerator, whose
# calls pass the gate only while it is.
_gate_listener: Optional[Callable[[bool], None]] = None


_shared.gate_updates.append(_update_gate)


def follow_gate(listener: Callable[[bool], None]) -> None:
    """Tells `listener` whether the gate is None now and on each change."""
    global _gate_listener
    with _state_lock:
        _gate_listener = listener
        listener(_gate is None)


def converter_used() -> bool:
    """True once this package, or another import of it, has made a call that
    creates the converter."""
    return bool(_shared.used)


def set_sink(is_set: bool) -> None:
    """Records whether the trace goes to the logging sink, for the gate of
    every import of the package."""
    with _state_lock:
        _shared.sink_set = is_set
        for update in _shared.gate_updates:
            update()


def sink_running(thread: Optional[int]) -> None:
    """Records the thread that the sink runs on, or None when it has returned."""
    _shared.sink_thread = thread


# --- Exceptions of callbacks ---------------------------------------------------
#
# An exception cannot pass from a ctypes callback through the library's C
# frames: ctypes would print it and drop it, and a KeyboardInterrupt from
# Ctrl-C while the library runs a batch would be lost. So a callback the
# package hands to the library (the trace sink) keeps the first exception it
# raises on each thread here, and every call into the library raises it on
# its thread once the library has returned, before it looks at the status.
# The dict is empty unless a callback has raised, so a call pays one global
# load for it.
#
# A callback keeps what its own code raises. A signal that arrived while the
# library ran is raised as the callback is entered, before any of its code:
# ctypes hands that one to sys.unraisablehook, where the package's hook
# keeps it as well.
#
# The dict is the process's, as the library and its callbacks are: a second
# import of the package (after its modules left sys.modules, or a copy under
# another name) shares it (see _shared), so that a call raises what a
# callback set by the other import kept, and leaves nothing for a later call.

_pending: Dict[int, BaseException] = _shared.pending
_CALLBACK_MARK = "_pridc_callback"
F = TypeVar("F", bound=Callable[..., Any])


def pending_exceptions() -> Dict[int, BaseException]:
    """The exceptions that callbacks kept, by thread: empty unless one has raised."""
    return _pending


def keep_exception(error: BaseException) -> None:
    """Keeps `error`, raised by a callback on this thread, for the call into
    the library that made the library call it; the first one counts."""
    _pending.setdefault(threading.get_ident(), error)


def callback(function: F) -> F:
    """`function`, to be handed to the library as a callback: an exception
    that leaves it, even one raised as it is entered, is kept for the call
    that made the library call it."""
    setattr(function, _CALLBACK_MARK, True)
    _keep_unraisable_callback_exceptions()
    return function


def _keep_unraisable_callback_exceptions() -> None:
    """Puts the package's hook in front of sys.unraisablehook, unless it is
    there already; every other unraisable exception goes on to the hook
    that was there."""
    previous = sys.unraisablehook
    if getattr(previous, _CALLBACK_MARK, False):
        return

    def hook(unraisable: Any) -> None:
        error = unraisable.exc_value
        if error is not None and getattr(unraisable.object, _CALLBACK_MARK, False):
            keep_exception(error)
        else:
            previous(unraisable)

    setattr(hook, _CALLBACK_MARK, True)
    sys.unraisablehook = hook


def raise_pending() -> None:
    """Raises the exception a callback kept on this thread, if any."""
    if _pending:
        error = _pending.pop(threading.get_ident(), None)
        if error is not None:
            raise error


# --- Text and device IDs -----------------------------------------------------


def _where(index: Optional[int]) -> str:
    return "" if index is None else f" (item {index})"


def encode(dn: Text, index: Optional[int] = None) -> bytes:
    """The bytes the library is given for `dn`."""
    if isinstance(dn, str):
        return dn.encode("utf-8", "surrogateescape")
    if isinstance(dn, bytes):
        return dn
    if isinstance(dn, (bytearray, memoryview)):
        return bytes(dn)
    raise TypeError(f"a DN is str or bytes, not {type(dn).__name__}{_where(index)}")


def decode(data: bytes) -> str:
    """The str a DN of the library is returned as: UTF-8, and bytes that are
    not UTF-8 as lone surrogates (``surrogateescape``), so that encoding the
    result gives the same bytes again."""
    return data.decode("utf-8", "surrogateescape")


def check_device_id(value: object, index: Optional[int] = None) -> int:
    """`value` as a device ID: an int (or an object with ``__index__``) in
    0 … 2**32-1. A bool is no device ID (TypeError); a number out of range
    raises OverflowError, it never wraps."""
    if isinstance(value, bool):
        raise TypeError(f"a bool is not a device ID{_where(index)}")
    try:
        number = operator.index(value)  # type: ignore[arg-type]
    except TypeError:
        name = type(value).__name__
        raise TypeError(f"a device ID is an int, not {name}{_where(index)}") from None
    if not 0 <= number <= DEVICE_ID_MAX:
        raise OverflowError(f"device ID {number}{_where(index)} is outside 0 … {DEVICE_ID_MAX}")
    return number


# --- Conversions --------------------------------------------------------------
#
# A single call is mostly ctypes' own work: its call of a function with four
# arguments takes longer than a plain Python function that writes the DN. So
# each conversion below is its own common path, one Python frame, and leaves
# the rare cases (the gate, an argument that needs checking, a failure) to
# the helpers that all of them share. The functions are called without
# argtypes, which skips ctypes' conversion of each argument (about half of a
# call); each argument is the cheapest object that ctypes passes as its C
# type.


def _unchecked(name: str) -> Callable[..., int]:
    function = _lib[name]  # a function object of its own, without argtypes
    function.restype = ctypes.c_int
    return function


_devid_to_fdn = _unchecked("pridc_devid_to_fdn")
_devid_to_resdn = _unchecked("pridc_devid_to_resdn")
_fdn_to_devid = _unchecked("pridc_fdn_to_devid")
_resdn_to_devid = _unchecked("pridc_resdn_to_devid")
_resdn_to_fdn = _unchecked("pridc_resdn_to_fdn")
_fdn_to_resdn = _unchecked("pridc_fdn_to_resdn")


def _device_id_entry(value: object) -> int:
    """The entry of a call from a device ID that is not simply an int in
    range once the converter is in use: the gate first, then `value` as a
    device ID."""
    if _gate is not None:
        _gate()
    if type(value) is not int or not 0 <= value <= DEVICE_ID_MAX:
        return check_device_id(value)
    return value


def _after_failed_call(status: int, value: object) -> None:
    """After a call that returned `status`, or while a callback kept an
    exception: raises what the callback kept on this thread, else the
    status's exception; returns when neither is this call's."""
    raise_pending()
    if status:
        raise_status(status, value)


# A device ID goes to the library as a Python int, which ctypes passes as a C
# int: in 0 ... 2**32-1 it has the bits of the uint32_t the function takes,
# and it costs no ctypes object.


def devid_to_fdn(device_id: int) -> str:
    """The FDN of `device_id`: ``NE=42``, ``OS=1``, ``EMS=10485760``,
    ``ONE=4063232``, the keyword chosen by the ID's range, the number written
    as a signed 32-bit decimal (4294967295 gives ``NE=-1``).

    Raises TypeError for a bool or a non-integer, OverflowError for an int
    outside 0 … 2**32-1.
    """
    if _gate is not None or type(device_id) is not int or not 0 <= device_id <= DEVICE_ID_MAX:
        device_id = _device_id_entry(device_id)
    buffer = _DevIdDnBuffer()
    status = _devid_to_fdn(device_id, buffer, _DEVID_DN_SIZE_ARGUMENT, None)
    if status or _pending:
        _after_failed_call(status, device_id)
    return buffer.value.decode()  # ASCII


def devid_to_resdn(device_id: int) -> str:
    """The resource DN of `device_id`; the same text as ``devid_to_fdn``."""
    if _gate is not None or type(device_id) is not int or not 0 <= device_id <= DEVICE_ID_MAX:
        device_id = _device_id_entry(device_id)
    buffer = _DevIdDnBuffer()
    status = _devid_to_resdn(device_id, buffer, _DEVID_DN_SIZE_ARGUMENT, None)
    if status or _pending:
        _after_failed_call(status, device_id)
    return buffer.value.decode()  # ASCII


# A DN goes to the library as bytes, whose buffer ctypes passes as it is.
# Its length is the constant PRIDC_NUL_TERMINATED unless the DN holds a NUL:
# a bytes object always has a NUL after its last byte, and the library's
# strlen costs less than a c_size_t made for each call. The device ID comes
# back in an array of one, which ctypes passes as its address without a
# byref object.
_NUL_TERMINATED = ctypes.c_size_t(_library.NUL_TERMINATED)
_DeviceIdOut = ctypes.c_uint32 * 1


def fdn_to_devid(fdn: Text) -> int:
    """The device ID of an FDN: the number after the first ``=`` of its first
    non-empty component (split at the DN separator), read as C's atoi reads
    it, so ``NE=42,SH=1`` gives 42, ``NE=-1`` 4294967295 and ``NE=abc`` 0.

    Raises ConversionError (a ValueError) when the FDN has no non-empty
    component or its first one has no ``=``, or the number is outside
    -2**31 … 2**32-1.
    """
    if _gate is not None:
        _gate()
    data = fdn.encode("utf-8", "surrogateescape") if type(fdn) is str else encode(fdn)
    result = _DeviceIdOut()
    length = _NUL_TERMINATED if 0 not in data else _c_size_t(len(data))
    status = _fdn_to_devid(data, length, result)
    if status or _pending:
        _after_failed_call(status, fdn)
    return result[0]


def resdn_to_devid(resdn: Text) -> int:
    """The device ID of a resource DN; read as ``fdn_to_devid`` reads an FDN."""
    if _gate is not None:
        _gate()
    data = resdn.encode("utf-8", "surrogateescape") if type(resdn) is str else encode(resdn)
    result = _DeviceIdOut()
    length = _NUL_TERMINATED if 0 not in data else _c_size_t(len(data))
    status = _resdn_to_devid(data, length, result)
    if status or _pending:
        _after_failed_call(status, resdn)
    return result[0]


def text_out(
    function: Callable[..., int], arguments: tuple[object, ...], size: int, value: object = None
) -> str:
    """Calls `function(*arguments, buffer, size, &length)`, again with a
    buffer of the length it asks for when `size` was too small, and returns
    the text it wrote."""
    buffer = _create_string_buffer(size)
    length = _c_size_t()
    status = function(*arguments, buffer, size, _byref(length))
    raise_pending()
    if status == _E_BUFFER:
        size = room_for(length.value)
        buffer = _create_string_buffer(size)
        status = function(*arguments, buffer, size, _byref(length))
        raise_pending()
    if status:
        raise_status(status, value)
    return decode(_string_at(buffer, length.value))


def _dn_to_dn(function: Callable[..., int], dn: Text) -> str:
    if _gate is not None:
        _gate()
    data = dn.encode("utf-8", "surrogateescape") if type(dn) is str else encode(dn)
    size = len(data) + 1
    buffer = _create_string_buffer(size)
    length = _c_size_t()
    status = function(data, _c_size_t(size - 1), buffer, _c_size_t(size), _byref(length))
    if _pending:
        raise_pending()
    if status == _E_BUFFER:  # a product rule that lengthens the DN
        size = room_for(length.value)
        buffer = _create_string_buffer(size)
        status = function(data, _c_size_t(len(data)), buffer, _c_size_t(size), _byref(length))
        raise_pending()
    if status:
        raise_status(status, dn)
    return decode(_string_at(buffer, length.value))


def resdn_to_fdn(resdn: Text) -> str:
    """The FDN of a resource DN. This product's rule gives the text as it is."""
    return _dn_to_dn(_resdn_to_fdn, resdn)


def fdn_to_resdn(fdn: Text) -> str:
    """The resource DN of an FDN. This product's rule gives the text as it is."""
    return _dn_to_dn(_fdn_to_resdn, fdn)
