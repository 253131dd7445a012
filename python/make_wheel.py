"""Builds the wheel that carries the C library, so that a fresh venv needs
nothing else:

    python3 make_wheel.py --out DIR [--speedups MODULE] LIBRARY...   # Linux
    python3 make_wheel.py --out DIR --platform win32 DLL...       # 32-bit Windows
    python3 make_wheel.py --out DIR --platform win_amd64 DLL...   # 64-bit Windows

The package of this folder is built with pip, offline, by its own build
backend (build_backend.py, as pyproject.toml says) from a copy to which the
libraries are added, beside the modules, where the package looks first.
Then the wheel is tagged for the platform (a wheel with libraries is not
pure).

On Linux, as a repaired manylinux wheel: LIBRARY is the C library and the
libraries it needs are found with ldd; all of them but the ones every Linux
has (libc, libstdc++, libgcc_s, ...) are put in, the ones from outside this
project under names of their own (name-<hash>.so..., so that another copy of
ACE in the process is never taken for this one), and each gets the run path
$ORIGIN with patchelf. The tag is manylinux_<glibc>_<arch> of this machine's
glibc, the oldest the libraries can need. With --speedups, the package's
compiled accelerator (_speedups.abi3.so of the build) goes beside the
modules too, and the wheel is for CPython 3.10 and later (cp310-abi3), whose
stable ABI it is built for; without it the wheel is for any Python 3.

On Windows the DLLs are given as they are (those of the ZIP's bin folder):
the package loads the C library with its own folder on the DLL search path.
The platform is pip's tag of the DLLs' architecture, win32 or win_amd64: a
Python loads DLLs of its own architecture only.
"""

from __future__ import annotations

import argparse
import hashlib
import os
import platform
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path
from typing import Dict, List

# The package's build backend, beside this script, writes RECORD as the wheel
# it builds has it.
from build_backend import record_line

HERE = Path(__file__).resolve().parent
PACKAGE = "productresourceidconvert"
OWN_PREFIX = "libProductResourceIDConvert"
SPEEDUPS = "_speedups.abi3.so"

# What every Linux system has: the libraries that manylinux wheels may use
# from the system and never carry.
SYSTEM_LIBRARIES = re.compile(
    r"^(linux-vdso|linux-gate|ld-linux.*|libc|libm|libdl|libpthread|librt|libutil|"
    r"libresolv|libgcc_s|libstdc\+\+)\.so"
)


def run(*command: str) -> str:
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"make_wheel.py: {' '.join(command)} failed:\n{result.stdout}{result.stderr}")
    return result.stdout


def needed_libraries(library: Path) -> Dict[str, Path]:
    """The libraries `library` loads, by SONAME, with where ldd finds them."""
    found = {}
    for line in run("ldd", str(library)).splitlines():
        match = re.match(r"\s*(\S+) => (/\S+)", line)
        if match and not SYSTEM_LIBRARIES.match(match.group(1)):
            found[match.group(1)] = Path(match.group(2))
    return found


def hashed_name(soname: str, path: Path) -> str:
    """`soname` with a hash of the file's content: libACE-7.0.8-1a2b3c4d.so."""
    digest = hashlib.sha256(path.read_bytes()).hexdigest()[:8]
    stem, dot, rest = soname.partition(".so")
    return f"{stem}-{digest}{dot}{rest}"


def add_linux_libraries(libraries: List[Path], folder: Path) -> None:
    carried: Dict[str, Path] = {}
    for library in libraries:
        # By its SONAME, the name it is loaded by (a build's file may be
        # libProductResourceIDConvertC.so.1.1.0).
        carried[run("patchelf", "--print-soname", str(library)).strip()] = library
        carried.update(needed_libraries(library))
    renamed = {
        soname: soname if soname.startswith(OWN_PREFIX) else hashed_name(soname, path)
        for soname, path in carried.items()
    }
    for soname, path in carried.items():
        target = folder / renamed[soname]
        shutil.copyfile(path, target)
        os.chmod(target, 0o755)
        # One change a call: patchelf 0.14 mixes up several in one.
        if renamed[soname] != soname:
            run("patchelf", "--set-soname", renamed[soname], str(target))
        for needed in run("patchelf", "--print-needed", str(target)).split():
            if needed in renamed and renamed[needed] != needed:
                run("patchelf", "--replace-needed", needed, renamed[needed], str(target))
        run("patchelf", "--set-rpath", "$ORIGIN", str(target))


def linux_tag() -> str:
    libc, version = platform.libc_ver()
    if libc != "glibc":
        sys.exit("make_wheel.py: a Linux wheel needs glibc")
    major, minor = version.split(".")[:2]
    machine = platform.machine()
    # A 32-bit Python on a 64-bit kernel (an i386 root), as pip tags it.
    if machine == "x86_64" and struct.calcsize("P") == 4:
        machine = "i686"
    return f"manylinux_{major}_{minor}_{machine}"


# The machine field of a PE file's header for each Windows platform tag.
PE_MACHINES = {"win32": 0x14C, "win_amd64": 0x8664}


def pe_machine(path: Path) -> int:
    """The machine a DLL is built for, from its PE header (0 for no PE file)."""
    data = path.read_bytes()
    if data[:2] != b"MZ" or len(data) < 64:
        return 0
    (offset,) = struct.unpack_from("<I", data, 60)
    if data[offset : offset + 4] != b"PE\0\0":
        return 0
    (machine,) = struct.unpack_from("<H", data, offset + 4)
    return int(machine)


def retag(wheel: Path, python_tag: str, tag: str, out: Path) -> Path:
    """The pure wheel `wheel` again, as one for `python_tag` (interpreter and
    ABI) on platform `tag`."""
    name, version = wheel.name.split("-")[:2]
    target = out / f"{name}-{version}-{python_tag}-{tag}.whl"
    with zipfile.ZipFile(wheel) as source, zipfile.ZipFile(target, "w") as dest:
        entries = {info.filename: source.read(info) for info in source.infolist()}
        info_dir = f"{name}-{version}.dist-info"
        metadata = entries[f"{info_dir}/WHEEL"].decode()
        metadata = metadata.replace("Root-Is-Purelib: true", "Root-Is-Purelib: false")
        metadata = re.sub(r"(?m)^Tag: .*$", f"Tag: {python_tag}-{tag}", metadata)
        entries[f"{info_dir}/WHEEL"] = metadata.encode()
        record = f"{info_dir}/RECORD"
        lines = [record_line(entry, data) for entry, data in entries.items() if entry != record]
        entries[record] = ("\n".join(lines + [f"{record},,"]) + "\n").encode()
        for entry, data in entries.items():
            mode = 0o755 if re.search(r"\.(so(\.|$)|dll$)", entry) else 0o644
            info = zipfile.ZipInfo(entry, date_time=(1980, 1, 1, 0, 0, 0))
            info.external_attr = (0o100000 | mode) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            dest.writestr(info, data)
    return target


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", type=Path, required=True, help="folder for the wheel")
    parser.add_argument("--platform", default="linux", choices=["linux", "win32", "win_amd64"])
    parser.add_argument("--speedups", type=Path, help="the accelerator module (Linux)")
    parser.add_argument("libraries", type=Path, nargs="+")
    arguments = parser.parse_args()
    if arguments.speedups is not None and arguments.platform != "linux":
        parser.error("--speedups is for the Linux wheel")

    with tempfile.TemporaryDirectory() as scratch:
        tree = Path(scratch) / "tree"
        tree.mkdir()
        for name in ("pyproject.toml", "build_backend.py"):
            shutil.copy(HERE / name, tree)
        shutil.copytree(
            HERE / PACKAGE, tree / PACKAGE, ignore=shutil.ignore_patterns("__pycache__", "*.pyc")
        )
        if arguments.platform == "linux":
            add_linux_libraries(arguments.libraries, tree / PACKAGE)
            tag = linux_tag()
            if arguments.speedups is not None:
                shutil.copyfile(arguments.speedups, tree / PACKAGE / SPEEDUPS)
                os.chmod(tree / PACKAGE / SPEEDUPS, 0o755)
        else:
            for library in arguments.libraries:
                # A wheel whose tag promises DLLs its Python cannot load
                # would install and then fail at the first import.
                if pe_machine(library) != PE_MACHINES[arguments.platform]:
                    sys.exit(f"make_wheel.py: {library} is not a DLL for {arguments.platform}")
                shutil.copyfile(library, tree / PACKAGE / library.name)
            tag = arguments.platform
        pure = Path(scratch) / "pure"
        # Offline: the build backend needs nothing that pip would download.
        run(sys.executable, "-m", "pip", "wheel", "--no-deps", "--no-index",
            "-q", "-w", str(pure), str(tree))
        (wheel,) = pure.glob("*.whl")
        arguments.out.mkdir(parents=True, exist_ok=True)
        for old in arguments.out.glob(f"{PACKAGE}-*-{tag}.whl"):
            old.unlink()
        python_tag = "py3-none" if arguments.speedups is None else "cp310-abi3"
        print(retag(wheel, python_tag, tag, arguments.out))


if __name__ == "__main__":
    main()
