"""The exceptions of the package, and the C surface's statuses turned into them."""

from __future__ import annotations

import errno
import os
from typing import Any, Dict, NoReturn, Optional, Tuple, Type

from . import _library, _native


# The public module, which tracebacks and pickle name: the classes are
# defined here, but the package's namespace is where users find them.
PUBLIC_MODULE = "productresourceidconvert"


class ConversionError(ValueError):
    """The converter refused a value: a DN with no non-empty component, one
    whose first component has no ``=``, or one whose number is out of range
    (outside -2**31 … 2**32-1).

    ``value`` is the value as it was given; ``index`` its position in a batch,
    or None for a single conversion. The converter's trace records (see
    ``trace_to_logging``) say why.
    """

    __module__ = PUBLIC_MODULE

    def __init__(self, value: object, index: Optional[int] = None) -> None:
        self.value = value
        self.index = index
        where = "" if index is None else f" (item {index})"
        super().__init__(f"{value!r}{where} does not convert")

    def __reduce__(self) -> Tuple[Any, ...]:
        # Made again from what it was made of (pickle, copy, a process
        # pool's result): its text is not its value.
        return (type(self), (self.value, self.index), self.__dict__)


class SettingsError(OSError):
    """A settings or trace file cannot be used.

    An OSError as Python's own are: ``filename`` is the path as given,
    ``errno`` the system's error when the file could not be read or opened
    (and then the error is also the matching subclass: a missing file is a
    FileNotFoundError, one that may not be read a PermissionError), or EINVAL
    when its content is refused (malformed XML). ``strerror`` and the text
    are the library's message, which names the file and the reason (for
    malformed XML, the line and column).
    """

    __module__ = PUBLIC_MODULE

    def __new__(cls, *args: Any) -> "SettingsError":
        # As OSError(errno, ...) gives the subclass of its errno.
        if cls is SettingsError and len(args) >= 2 and isinstance(args[0], int):
            cls = _SETTINGS_ERROR_BY_ERRNO.get(args[0], cls)
        return super().__new__(cls, *args)

    def __str__(self) -> str:
        if self.strerror is not None:
            return str(self.strerror)
        return super().__str__()


class SettingsFileNotFoundError(SettingsError, FileNotFoundError):
    """A settings or trace file, or a folder on its path, does not exist."""

    __module__ = PUBLIC_MODULE


class SettingsPermissionError(SettingsError, PermissionError):
    """A settings or trace file may not be read or written."""

    __module__ = PUBLIC_MODULE


class SettingsIsADirectoryError(SettingsError, IsADirectoryError):
    """A settings or trace file is a folder."""

    __module__ = PUBLIC_MODULE


class SettingsNotADirectoryError(SettingsError, NotADirectoryError):
    """A settings or trace file's path goes through a file as if it were a folder."""

    __module__ = PUBLIC_MODULE


_SETTINGS_ERROR_BY_ERRNO: Dict[int, Type[SettingsError]] = {
    errno.ENOENT: SettingsFileNotFoundError,
    errno.EACCES: SettingsPermissionError,
    errno.EPERM: SettingsPermissionError,
    errno.EISDIR: SettingsIsADirectoryError,
    errno.ENOTDIR: SettingsNotADirectoryError,
}


def settings_error(message: str, filename: object) -> SettingsError:
    """The SettingsError of the library's `message` about `filename`. The
    library ends the message of a file it could not read or open with the
    system's description of the error, which gives its errno back."""
    code = errno.EINVAL
    for number in sorted(errno.errorcode):
        if message.endswith(f": {os.strerror(number)}"):
            code = number
            break
    return SettingsError(code, message, filename)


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
    if status == _library.E_OVERFLOW:
        raise OverflowError(f"libProductResourceIDConvertC: {strerror(status)}")
    # An argument the package got wrong, a buffer it sized wrong, or a fault
    # inside the library: none is the caller's to handle.
    raise RuntimeError(f"libProductResourceIDConvertC: {strerror(status)} (status {status})")

