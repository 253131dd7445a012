"""Finding, loading and declaring libProductResourceIDConvertC.

The library is looked for, in this order:

1. the file that the environment variable ``PRIDC_LIBRARY`` names, when it is
   set and not empty (and then nowhere else);
2. beside this package: in its own folder (as a wheel holds it), and on
   Windows in the ``bin`` folder of the tree that holds the package as
   ``python/<package>`` (the layout of the Windows ZIP); elsewhere in the
   library folders of the tree that holds it as
   ``lib/python3[.X]/{dist,site}-packages/<package>`` (the layout of
   ``cmake --install``, whatever the prefix);
3. where the system keeps libraries: the SONAME on Linux, through the dynamic
   linker's search; on Windows the folders of ``PATH``, then the DLL search
   path of the process.
"""

from __future__ import annotations

import ctypes
import ntpath
import os
import posixpath
import re
import struct
import sys
import sysconfig
from typing import Any, List, Mapping, Optional, Tuple

ENVIRONMENT_VARIABLE = "PRIDC_LIBRARY"

PACKAGE_DIR = os.path.dirname(os.path.abspath(__file__))


class LibraryNotFoundError(ImportError):
    """The C library could not be loaded from any place it was looked for.

    ``tried`` lists each place with the reason it failed.
    """

    # The public module, which tracebacks name.
    __module__ = "productresourceidconvert"

    def __init__(self, tried: List[Tuple[str, str]]) -> None:
        self.tried = tried
        lines = "".join(f"\n  {place}: {reason}" for place, reason in tried)
        super().__init__(
            f"libProductResourceIDConvertC was not found or did not load; tried:{lines}"
        )


def library_name(platform: str = sys.platform) -> str:
    """The file name of the C library on `platform` (a ``sys.platform`` value)."""
    if platform in ("win32", "cygwin"):
        return "libProductResourceIDConvertC.dll"
    if platform == "darwin":
        return "libProductResourceIDConvertC.1.dylib"
    return "libProductResourceIDConvertC.so.1"


def install_tree_library_dirs(package_dir: str, multiarch: Optional[str]) -> List[str]:
    """The library folders of the install tree that holds the package at
    `package_dir` as <prefix>/lib/python3[.X]/{dist,site}-packages/<package>,
    where GNUInstallDirs may have put the library: lib/<multiarch> (Debian's
    for /usr), lib64, lib. None when the package is laid out otherwise."""
    site = posixpath.dirname(package_dir)
    python = posixpath.dirname(site)
    lib = posixpath.dirname(python)
    if (
        posixpath.basename(site) not in ("dist-packages", "site-packages")
        or not re.fullmatch(r"python3(\.[0-9]+)?", posixpath.basename(python))
        or posixpath.basename(lib) != "lib"
    ):
        return []
    prefix = posixpath.dirname(lib)
    folders = [posixpath.join(prefix, "lib", multiarch)] if multiarch else []
    return folders + [posixpath.join(prefix, "lib64"), lib]


def candidates(
    environ: Mapping[str, str],
    package_dir: str,
    platform: str,
    multiarch: Optional[str] = sysconfig.get_config_var("MULTIARCH"),
) -> List[str]:
    """What to try to load, in order: paths, and last a bare name for the system's search."""
    override = environ.get(ENVIRONMENT_VARIABLE)
    if override:
        return [override]
    name = library_name(platform)
    if platform not in ("win32", "cygwin"):
        folders = [package_dir, *install_tree_library_dirs(package_dir, multiarch)]
        return [posixpath.join(folder, name) for folder in folders] + [name]
    tree = ntpath.dirname(ntpath.dirname(package_dir))
    found = [ntpath.join(package_dir, name), ntpath.join(tree, "bin", name)]
    # Python 3.8+ no longer searches PATH for a bare name: look there here.
    folders = environ.get("PATH", "").split(";")
    found.extend(ntpath.join(folder, name) for folder in folders if folder)
    found.append(name)
    return found


# os.add_dll_directory handles, kept for the life of the process: closing one
# takes its folder off the DLL search path again.
_dll_directories: List[Any] = []


def _load_one(candidate: str) -> ctypes.CDLL:
    # A path, as either system writes one; a bare name is the system's to find.
    if "/" in candidate or "\\" in candidate:
        if os.path.isdir(candidate):
            raise IsADirectoryError("a folder, not the library's file")
        if not os.path.isfile(candidate):
            raise FileNotFoundError("no such file")
        if sys.platform == "win32":
            # The DLLs it imports (the converter, its services, ACE, the C++
            # run-time) are in the same folder.
            folder = os.path.dirname(os.path.abspath(candidate))
            directory = os.add_dll_directory(folder)
            try:
                library = ctypes.CDLL(candidate)
            except OSError:
                directory.close()
                raise
            _dll_directories.append(directory)
            return library
    return ctypes.CDLL(candidate)


def _dll_bits(path: str) -> Optional[int]:
    """32 or 64: the architecture of the DLL `path`, from its PE header;
    None for a file that is none."""
    try:
        with open(path, "rb") as dll:
            header = dll.read(4096)
    except OSError:
        return None
    if header[:2] != b"MZ" or len(header) < 64:
        return None
    (offset,) = struct.unpack_from("<I", header, 60)
    if header[offset : offset + 4] != b"PE\0\0" or len(header) < offset + 6:
        return None
    (machine,) = struct.unpack_from("<H", header, offset + 4)
    return {0x14C: 32, 0x8664: 64}.get(machine)


def _architecture_hint(candidate: str) -> str:
    """Why the DLL `candidate` does not load when it is of the other
    architecture than this Python; nothing when it is not."""
    python_bits = struct.calcsize("P") * 8
    dll_bits = _dll_bits(candidate)
    if dll_bits is None or dll_bits == python_bits:
        return ""
    package = "win64" if python_bits == 64 else "win32"
    return (
        f" (this Python is {python_bits}-bit; the library is a {dll_bits}-bit DLL,"
        f" which loads only into a {dll_bits}-bit Python; for this one take the {package}"
        " package)"
    )


def load(
    environ: Optional[Mapping[str, str]] = None,
    package_dir: str = PACKAGE_DIR,
    platform: str = sys.platform,
) -> Tuple[ctypes.CDLL, str]:
    """Loads the C library and declares its functions; returns it and where it came from.

    Raises LibraryNotFoundError, naming every place tried and why it failed.
    """
    tried: List[Tuple[str, str]] = []
    for candidate in candidates(os.environ if environ is None else environ, package_dir, platform):
        try:
            library = _load_one(candidate)
        except (FileNotFoundError, IsADirectoryError) as error:
            tried.append((candidate, str(error)))
            continue
        except OSError as error:
            reason = str(error)
            if platform == "win32":
                reason += _architecture_hint(candidate)
            tried.append((candidate, reason))
            continue
        try:
            declare(library)
        except AttributeError as error:
            tried.append((candidate, _why_not_taken(library, error)))
            continue
        return library, candidate
    raise LibraryNotFoundError(tried)


def _why_not_taken(library: ctypes.CDLL, missing: AttributeError) -> str:
    """Why a library that loaded lacks a function that `declare` wants: every
    version of the C library has pridc_version, so one without it is another
    library altogether, and one with it is an older version."""
    try:
        version = library.pridc_version
    except AttributeError:
        return "another library, not libProductResourceIDConvertC (it has no pridc_version)"
    version.restype = ctypes.c_char_p
    version.argtypes = []
    number = (version() or b"").decode("ascii", "replace")
    return f"version {number} of the library, older than this package: {missing}"


# The status codes of the C surface.
OK = 0
E_CONVERSION = -1
E_BUFFER = -2
E_ARGUMENT = -3
E_MEMORY = -4
E_SETTINGS = -5
E_INTERNAL = -6
E_NOT_FOUND = -7
E_STATE = -8
E_SERVICE = -9
E_OVERFLOW = -10

# The longest DN of a device ID, without its NUL.
DEVID_DN_MAX = 14

# The largest size_t: 2**32 - 1 where it has 32 bits. ctypes wraps a larger
# int given as a size_t without a word, so every length and count handed to
# the library is checked against it first.
SIZE_MAX = 2 ** (8 * ctypes.sizeof(ctypes.c_size_t)) - 1
# A text length that means "up to the first NUL".
NUL_TERMINATED = SIZE_MAX
# The largest counts of the batch forms, as the C header has them.
DEVIDS_COUNT_MAX = SIZE_MAX // (DEVID_DN_MAX + 1)
DNS_COUNT_MAX = SIZE_MAX // 4


def room_for(length: int) -> int:
    """The bytes that a text of `length` bytes and its NUL need; OverflowError
    when size_t cannot hold that many."""
    if length >= SIZE_MAX:
        raise OverflowError(f"a text of {length} bytes and its NUL do not fit in a size_t")
    return length + 1

# void (*)(void* context, const char* record, size_t length); the record has
# no NUL after it, so it is taken as a pointer, not as a C string.
TRACE_SINK = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.POINTER(ctypes.c_char), ctypes.c_size_t)

# int (*)(void* context, const char* key, size_t key_length, pridc_value* value);
# the key is taken as a pointer and its length, the value as an address.
SETTINGS_LOOKUP = ctypes.CFUNCTYPE(
    ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(ctypes.c_char), ctypes.c_size_t, ctypes.c_void_p
)


def declare(library: ctypes.CDLL) -> None:
    """Gives each function its C signature (every one returns an int status but three)."""
    c_char, c_char_p, c_int = ctypes.c_char, ctypes.c_char_p, ctypes.c_int
    c_size_t, c_void_p = ctypes.c_size_t, ctypes.c_void_p
    p_size_t = ctypes.POINTER(c_size_t)
    p_uint32 = ctypes.POINTER(ctypes.c_uint32)
    # The batches take their arrays as addresses (of array.array buffers).
    ids_to_dns = [c_void_p, c_size_t, c_char, c_void_p, c_size_t, p_size_t]
    dns_to_ids = [c_char_p, c_size_t, c_char, c_void_p, c_void_p, c_size_t, p_size_t]
    signatures = {
        "pridc_version": (c_char_p, []),
        "pridc_version_number": (ctypes.c_uint, []),
        "pridc_strerror": (c_char_p, [c_int]),
        "pridc_devid_to_fdn": (c_int, [ctypes.c_uint32, c_char_p, c_size_t, p_size_t]),
        "pridc_devid_to_resdn": (c_int, [ctypes.c_uint32, c_char_p, c_size_t, p_size_t]),
        "pridc_fdn_to_devid": (c_int, [c_char_p, c_size_t, p_uint32]),
        "pridc_resdn_to_devid": (c_int, [c_char_p, c_size_t, p_uint32]),
        "pridc_resdn_to_fdn": (c_int, [c_char_p, c_size_t, c_char_p, c_size_t, p_size_t]),
        "pridc_fdn_to_resdn": (c_int, [c_char_p, c_size_t, c_char_p, c_size_t, p_size_t]),
        "pridc_dn_separator": (c_int, [c_char_p, c_size_t, p_size_t]),
        "pridc_local_nm": (c_int, [c_char_p, c_size_t, p_size_t]),
        "pridc_devids_to_fdns": (c_int, ids_to_dns),
        "pridc_devids_to_resdns": (c_int, ids_to_dns),
        "pridc_fdns_to_devids": (c_int, dns_to_ids),
        "pridc_resdns_to_devids": (c_int, dns_to_ids),
        "pridc_load_settings": (c_int, [c_char_p, c_char_p, c_size_t]),
        "pridc_load_settings_ex": (c_int, [c_char_p, c_char_p, c_size_t, p_size_t]),
        "pridc_trace_level": (c_int, [c_int]),
        "pridc_trace_to_stderr": (c_int, []),
        "pridc_trace_to_file": (c_int, [c_char_p, c_char_p, c_size_t]),
        "pridc_trace_to_file_ex": (c_int, [c_char_p, c_char_p, c_size_t, p_size_t]),
        "pridc_trace_to_sink": (c_int, [TRACE_SINK, c_void_p]),
        "pridc_value_set": (c_int, [c_void_p, c_char_p, c_size_t]),
        "pridc_use_settings": (c_int, [SETTINGS_LOOKUP, c_void_p]),
    }
    for name, (restype, argtypes) in signatures.items():
        function = getattr(library, name)
        function.restype = restype
        function.argtypes = argtypes


