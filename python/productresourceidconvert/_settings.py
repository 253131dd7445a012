"""The converter's settings: a file, or the caller's own mapping or function,
and the two parameters it reads from them."""

from __future__ import annotations

import ctypes
import os
from typing import Any, Callable, List, Mapping, Optional, Union

from . import _convert, _library, _native
from ._errors import raise_status, settings_error

PathLike = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]

# A setting's value: str (encoded as DNs are) or bytes-like.
SettingValue = Union[str, bytes, bytearray, memoryview]
# Where use_settings takes values from: a mapping of keys to values, or a
# function of the key that gives the value, or None when the key is absent.
Settings = Union[Mapping[str, SettingValue], Callable[[str], Optional[SettingValue]]]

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


# The callbacks handed to the library, kept for the life of the process: the
# library calls them whenever it makes the converter.
_lookups: List[object] = []


def _finder(settings: Settings) -> Callable[[str], Optional[SettingValue]]:
    if isinstance(settings, Mapping):
        return settings.get
    if callable(settings):
        return settings
    raise TypeError(
        f"use_settings() takes a mapping or a callable, not {type(settings).__name__}"
    )


def _value_bytes(key: str, value: object) -> bytes:
    if isinstance(value, str):
        return value.encode("utf-8", "surrogateescape")
    if isinstance(value, (bytes, bytearray, memoryview)):
        return bytes(value)
    raise TypeError(f"the value of {key!r} is str or bytes, not {type(value).__name__}")


def _lookup_callback(find: Callable[[str], Optional[SettingValue]]) -> object:
    """The C callback over `find`: whatever it raises is kept for the call
    that made the converter, which raises it when the C call returns."""

    @_convert.callback
    def look_up(_context: Optional[int], key: Any, length: int, value: Optional[int]) -> int:
        # Everything is caught, KeyboardInterrupt too: it is raised again
        # when the C call returns, and ctypes would only print it.
        try:
            name = ctypes.string_at(key, length).decode("utf-8", "surrogateescape")
            text = find(name)
            if text is None:
                return _library.E_NOT_FOUND
            data = _value_bytes(name, text)
            status: int = _lib.pridc_value_set(value, data, len(data))
            if status:
                raise_status(status)
            return _library.OK
        except BaseException as error:
            _convert.keep_exception(error)
            return _library.E_SERVICE

    return _library.SETTINGS_LOOKUP(look_up)


def use_settings(settings: Settings) -> None:
    """Takes the converter's settings from `settings` instead of a file: a
    mapping of keys to values, e.g.
    ``use_settings({"/vorn/eam/dn_separator": ";"})``, or a function that
    takes a key and returns its value, or None when it has none. A key it
    lacks (or maps to None) keeps the converter's default. Values are str or
    bytes; the keys the converter asks are ``/vorn/eam/dn_separator`` and
    ``/vorn/eam/dn_localne``, once each, when it is made.

    Like load_settings, it must come before the first conversion or parameter
    read, and it can be called once per process: otherwise it raises
    RuntimeError and changes nothing. It takes the place of any settings
    file. What the mapping or function raises, or a value of another type
    (TypeError), is raised by the call that made the converter, and the next
    call asks again.

    The function must not use this package: it is asked while the library
    makes the converter, under the lock that guards it, so a conversion or
    parameter read in there raises RuntimeError at once (rather than wait
    for that lock), and the call that made the converter raises it in turn.
    """
    _convert.check_not_in_sink()
    find = _finder(settings)
    if _convert.converter_used():
        raise RuntimeError(
            "use_settings() comes too late: the converter has read its settings already "
            "(once per process, at its first use)"
        )
    callback = _lookup_callback(find)
    _lookups.append(callback)
    status = _lib.pridc_use_settings(callback, None)
    if status == _library.E_STATE:
        raise RuntimeError("use_settings() was called before: settings are taken once per process")
    if status:
        raise_status(status)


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
