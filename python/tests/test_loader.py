"""Where the package looks for the C library, and what it says when it is not
found. The Windows layouts are checked as paths only: there is no Windows
Python here."""

from __future__ import annotations

import os
import shutil
import struct

import pytest

import productresourceidconvert as pridc
from productresourceidconvert import _library
from conftest import run_python

PACKAGE = os.path.dirname(pridc.__file__)
BUILT = os.environ["PRIDC_LIBRARY"]
SO = "libProductResourceIDConvertC.so.1"
DLL = "libProductResourceIDConvertC.dll"


@pytest.mark.parametrize(
    "environ, package_dir, platform, expected",
    [
        ({"PRIDC_LIBRARY": "/opt/x/lib.so"}, "/p/pkg", "linux", ["/opt/x/lib.so"]),
        ({"PRIDC_LIBRARY": ""}, "/p/pkg", "linux", [f"/p/pkg/{SO}", SO]),
        ({}, "/p/pkg", "linux", [f"/p/pkg/{SO}", SO]),
        (
            {"PATH": r"C:\Tools;;D:\bin"},
            r"C:\pridc\python\productresourceidconvert",
            "win32",
            [
                rf"C:\pridc\python\productresourceidconvert\{DLL}",
                rf"C:\pridc\bin\{DLL}",  # the ZIP's layout
                rf"C:\Tools\{DLL}",
                rf"D:\bin\{DLL}",
                DLL,
            ],
        ),
        ({"PRIDC_LIBRARY": r"E:\my.dll", "PATH": r"C:\T"}, r"C:\p\pkg", "win32", [r"E:\my.dll"]),
    ],
)
def test_the_places_are_tried_in_order(environ, package_dir, platform, expected):
    assert _library.candidates(environ, package_dir, platform) == expected


@pytest.mark.parametrize(
    "package_dir, multiarch, folders",
    [
        # cmake --install's layout for any prefix, and Debian's for /usr.
        ("/opt/p/lib/python3.11/dist-packages/pkg", "x86_64-linux-gnu",
         ["/opt/p/lib/x86_64-linux-gnu", "/opt/p/lib64", "/opt/p/lib"]),
        ("/usr/lib/python3/dist-packages/pkg", None, ["/usr/lib64", "/usr/lib"]),
        ("/v/lib/python3.12/site-packages/pkg", None, ["/v/lib64", "/v/lib"]),
        # Any other layout has no library folder to guess.
        ("/opt/p/python/pkg", "x86_64-linux-gnu", []),
        ("/opt/p/share/python3/dist-packages/pkg", None, []),
    ],
)
def test_an_installed_package_looks_in_the_library_folders_of_its_tree(
    package_dir, multiarch, folders
):
    expected = [f"{folder}/{SO}" for folder in [package_dir, *folders]] + [SO]
    assert _library.candidates({}, package_dir, "linux", multiarch) == expected


def test_the_library_beside_the_package_comes_before_the_systems(tmp_path):
    os.symlink(BUILT, tmp_path / SO)
    library, path = _library.load(environ={}, package_dir=str(tmp_path), platform="linux")
    assert path == str(tmp_path / SO)
    assert library.pridc_version() == pridc.library_version().encode()


@pytest.mark.parametrize(
    "library, reason",
    [
        ("/nonexistent/libProductResourceIDConvertC.so.1", "no such file"),
        (r"C:\nonexistent\libProductResourceIDConvertC.dll", "no such file"),  # a path still
        (os.path.dirname(BUILT), "a folder, not the library's file"),
        (pridc.__file__, "invalid ELF header"),  # a file that is no library
        ("libc.so.6", "another library, not libProductResourceIDConvertC"),
    ],
)
def test_a_library_that_does_not_load_is_reported_with_the_reason(library, reason):
    with pytest.raises(pridc.LibraryNotFoundError) as caught:
        _library.load(environ={"PRIDC_LIBRARY": library})
    assert isinstance(caught.value, ImportError)
    assert caught.value.tried[0][0] == library
    assert reason in caught.value.tried[0][1]
    assert library in str(caught.value)


def test_an_older_library_is_named_by_its_version(monkeypatch):
    declare = _library.declare

    def lacking_the_newest(library):
        declare(library)
        raise AttributeError("undefined symbol: pridc_newest")

    monkeypatch.setattr(_library, "declare", lacking_the_newest)
    with pytest.raises(pridc.LibraryNotFoundError) as caught:
        _library.load(environ={"PRIDC_LIBRARY": BUILT})
    assert caught.value.tried == [
        (
            BUILT,
            f"version {pridc.library_version()} of the library, older than this package:"
            " undefined symbol: pridc_newest",
        )
    ]


def test_an_import_without_the_library_fails_naming_every_place(tmp_path):
    package = tmp_path / "productresourceidconvert"
    shutil.copytree(PACKAGE, package)
    result = run_python(
        "import productresourceidconvert as p; print(p.library_path())",
        env={"PRIDC_LIBRARY": None, "PYTHONPATH": str(tmp_path), "LD_LIBRARY_PATH": None},
    )
    if result.returncode == 0 and result.stdout == f"{SO}\n":
        pytest.skip("this system has the library installed")
    assert "LibraryNotFoundError" in result.stderr
    assert str(package / SO) in result.stderr
    assert f"  {SO}: " in result.stderr


# A DLL of the other architecture than the Python's says so; one of its own
# that fails to load for another reason does not blame the architecture.
@pytest.mark.parametrize(
    "pointer_size, machine, hint",
    [
        (8, 0x14C, "this Python is 64-bit; the library is a 32-bit DLL"),
        (4, 0x8664, "this Python is 32-bit; the library is a 64-bit DLL"),
        (8, 0x8664, None),
        (4, 0x14C, None),
    ],
)
def test_a_dll_of_the_other_architecture_says_why_it_does_not_load(
    monkeypatch, tmp_path, pointer_size, machine, hint
):
    dll = tmp_path / "x.dll"
    header = bytearray(512)
    header[:2] = b"MZ"
    struct.pack_into("<I", header, 60, 128)
    header[128:132] = b"PE\0\0"
    struct.pack_into("<H", header, 132, machine)
    dll.write_bytes(bytes(header))

    def refuse(candidate):
        raise OSError("[WinError 193] %1 is not a valid Win32 application")

    monkeypatch.setattr(_library, "_load_one", refuse)
    monkeypatch.setattr(_library.struct, "calcsize", lambda format: pointer_size)
    with pytest.raises(pridc.LibraryNotFoundError) as caught:
        _library.load(environ={"PRIDC_LIBRARY": str(dll)}, platform="win32")
    reason = caught.value.tried[0][1]
    assert reason.startswith("[WinError 193]")
    if hint is None:
        assert "-bit" not in reason
    else:
        assert hint in reason
        assert hint in str(caught.value)
