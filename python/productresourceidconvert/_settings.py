"""The converter's settings file, and the two parameters it reads from it."""

from __future__ import annotations

import ctypes
import os
from typing import Callable, Union

from . import _convert, _library, _native
from ._errors import raise_status, settings_error

PathLike = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]

_lib = _native.library
# Room for most of the library's messages; a longer one is asked for again
# with the room it needs.
_MESSAGE_SIZE = 1024


def path_bytes(path: PathLike) -> bytes:
    """`path` as the library takes it: UTF-8 (what os.fsencode gives on
    Windows; on Linux, the file name's own bytes)."""
    data = os.fsencode(path)
    if b"\0" in data:
        raise ValueError("embedded null byte in path")
    return data


def configure(function: Callable[..., int], path: PathLike) -> None:
    """Calls `function(path, message, size, &length)` and raises
    SettingsError with its whole message, and the path as given, when it
    fails: a message cut to fit is asked for again with the room its length
    says, until it fits (each call does the work again, and the reason may
    change between)."""
    data = path_bytes(path)
    size = _MESSAGE_SIZE
    length = ctypes.c_size_t()
    while True:
        message = ctypes.create_string_buffer(size)
        status = function(data, message, size, ctypes.byref(length))
        _convert.raise_pending()
        if status != _library.E_SETTINGS or length.value < size:
            break
        size = _library.room_for(length.value)
    if status == _library.E_SETTINGS:
        text = ctypes.string_at(message, length.value)
        raise settings_error(text.decode("utf-8", "backslashreplace"), os.fspath(path))
    if status:
        raise_status(status)


def load_settings(path: PathLike) -> None:
    """Loads the XML settings file at `path`, from which the converter reads
    its two parameters, the DN separator and the DN of the local NM, when it
    is first used (see docs/library.md for the file).

    The converter reads them once per process, so this must come before the
    first conversion or parameter read: afterwards it raises RuntimeError
    and loads nothing. A file that cannot be used raises SettingsError with
    the library's message (naming the file and, for malformed XML, the line
    and column), and what was loaded before stays.
    """
    _convert.check_not_in_sink()
    if _convert.converter_used():
        raise RuntimeError(
            "load_settings() comes too late: the converter has read its settings already "
            "(once per process, at its first use)"
        )
    configure(_lib.pridc_load_settings_ex, path)


def dn_separator() -> str:
    """The DN separator: ``,`` unless the settings say otherwise."""
    if _convert._gate is not None:
        _convert._gate()
    return _convert.text_out(_lib.pridc_dn_separator, (), 64)


def local_nm() -> str:
    """The DN of the local NM: ``OS=1`` unless the settings say otherwise."""
    if _convert._gate is not None:
        _convert._gate()
    return _convert.text_out(_lib.pridc_local_nm, (), 256)
