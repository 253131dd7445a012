"""The exceptions of the package, and the C surface's statuses turned into them."""

from __future__ import annotations

import threading
from typing import NoReturn, Optional

from . import _library, _native


class ConversionError(ValueError):
    """The converter refused a value: a DN with no component, or whose first
    component has no ``=``.

    ``value`` is the value as it was given; ``index`` its position in a batch,
    or None for a single conversion. The converter's trace records (see
    ``trace_to_logging``) say why.
    """

    def __init__(self, value: object, index: Optional[int] = None) -> None:
        self.value = value
        self.index = index
        where = "" if index is None else f" (item {index})"
        super().__init__(f"{value!r}{where} does not convert")


class SettingsError(OSError):
    """A settings or trace file cannot be used; the message, the library's own,
    names the file and the reason (for malformed XML, the line and column)."""


# What a callback of the package's raised on this thread, kept until the C
# call that ran it returns: an exception cannot cross the C frames between.
_service_errors = threading.local()


def keep_service_error(error: BaseException) -> None:
    """Keeps `error`, raised by a callback that then returned PRIDC_E_SERVICE,
    for raise_status to raise when the call returns."""
    _service_errors.error = error


def _take_service_error() -> Optional[BaseException]:
    error: Optional[BaseException] = getattr(_service_errors, "error", None)
    _service_errors.error = None
    return error


def strerror(status: int) -> str:
    """The C library's description of `status`."""
    text: bytes = _native.library.pridc_strerror(status)
    return text.decode("ascii", "replace")


def raise_status(status: int, value: object = None, index: Optional[int] = None) -> NoReturn:
    """Raises what a failed call's status means. `value` and `index` name the
    value for a ConversionError."""
    if status == _library.E_CONVERSION:
        raise ConversionError(value, index)
    if status == _library.E_MEMORY:
        raise MemoryError(strerror(status))
    if status == _library.E_SERVICE:
        error = _take_service_error()
        if error is not None:
            raise error
    # An argument the package got wrong, a buffer it sized wrong, or a fault
    # inside the library: none is the caller's to handle.
    raise RuntimeError(f"libProductResourceIDConvertC: {strerror(status)} (status {status})")

