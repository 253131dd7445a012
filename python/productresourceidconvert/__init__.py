"""Conversions between the resource DN, the FDN and the device ID of a
managed object, with the ProductResourceIDConvert library.

    >>> import productresourceidconvert as pridc
    >>> pridc.devid_to_fdn(42)
    'NE=42'
    >>> pridc.fdn_to_devid("NE=42,SH=1")
    42
    >>> pridc.fdns_to_devids(["NE=1", "NE", "NE=-1"], default=None)
    [1, None, 4294967295]

The package calls libProductResourceIDConvertC through ctypes. It loads it
on import from the file that ``PRIDC_LIBRARY`` names, else from beside the
package (on Windows also from the ``bin`` folder beside ``python``, as in
the ZIP; on Linux also from the library folders of the install tree that
holds it), else from where the system keeps libraries; LibraryNotFoundError,
an ImportError, names every place tried.

On CPython 3.10 and later, single ``devid_to_fdn`` and ``devid_to_resdn``
calls go through the optional compiled accelerator where it is installed
beside the modules (``PRIDC_SPEEDUPS`` names another file; set and empty,
none is used); it gives and raises what the Python functions do.

The process has one converter, created by the first conversion or parameter
read, which reads its settings then; ``load_settings`` (a file) or
``use_settings`` (a mapping or a function) must come before.

Text: a DN is a str, encoded as UTF-8 (lone surrogates from
``surrogateescape`` decoding written back as the bytes they stand for), or
bytes, taken as they are. DNs come back as str, decoded from UTF-8 with
``surrogateescape``, so bytes that are not UTF-8 survive the round trip.

Device IDs are ints in 0 … 2**32-1: a bool raises TypeError, an int out of
range OverflowError (never wrapped). A DN that does not convert raises
ConversionError, a ValueError; the batch forms can give a default instead.

Every function may be called from any number of threads at once.
"""

from __future__ import annotations

from ._library import LibraryNotFoundError
from ._native import library as _c_library, library_path as _c_library_path
from ._errors import (
    ConversionError,
    SettingsError,
    SettingsFileNotFoundError,
    SettingsIsADirectoryError,
    SettingsNotADirectoryError,
    SettingsPermissionError,
)
from ._convert import (
    DEVICE_ID_MAX,
    devid_to_fdn,
    devid_to_resdn,
    fdn_to_devid,
    fdn_to_resdn,
    resdn_to_devid,
    resdn_to_fdn,
)
from ._accelerator import accelerated as _accelerated
from ._batch import (
    CHUNK_SIZE,
    devids_to_fdns,
    devids_to_resdns,
    fdns_to_devids,
    iter_devids_to_fdns,
    iter_devids_to_resdns,
    iter_fdns_to_devids,
    iter_resdns_to_devids,
    resdns_to_devids,
)
from ._settings import dn_separator, load_settings, local_nm, use_settings
from ._trace import LOGGER_NAME, trace_off, trace_to_file, trace_to_logging, trace_to_stderr

__version__ = "1.3.0"

# The compiled forms where the accelerator loads, else these same functions.
devid_to_fdn, devid_to_resdn = _accelerated(devid_to_fdn, devid_to_resdn)

__all__ = [
    "CHUNK_SIZE",
    "ConversionError",
    "DEVICE_ID_MAX",
    "LOGGER_NAME",
    "LibraryNotFoundError",
    "SettingsError",
    "SettingsFileNotFoundError",
    "SettingsIsADirectoryError",
    "SettingsNotADirectoryError",
    "SettingsPermissionError",
    "devid_to_fdn",
    "devid_to_resdn",
    "devids_to_fdns",
    "devids_to_resdns",
    "dn_separator",
    "fdn_to_devid",
    "fdn_to_resdn",
    "fdns_to_devids",
    "iter_devids_to_fdns",
    "iter_devids_to_resdns",
    "iter_fdns_to_devids",
    "iter_resdns_to_devids",
    "library_path",
    "library_version",
    "library_version_number",
    "load_settings",
    "local_nm",
    "resdn_to_devid",
    "resdn_to_fdn",
    "resdns_to_devids",
    "trace_off",
    "trace_to_file",
    "trace_to_logging",
    "trace_to_stderr",
    "use_settings",
]


def library_version() -> str:
    """The version of the loaded C library, ``MAJOR.MINOR.PATCH``."""
    version: bytes = _c_library.pridc_version()
    return version.decode("ascii")


def library_version_number() -> int:
    """The version of the loaded C library as one number, MAJOR * 10000 +
    MINOR * 100 + PATCH (10203 for a 1.2.3), to compare with the release a
    program needs: ``library_version_number() >= 10200``."""
    number: int = _c_library.pridc_version_number()
    return number


def library_path() -> str:
    """Where the C library was loaded from: a path, or the bare name that the
    system's search found."""
    return _c_library_path
