"""The package's own build backend (PEP 517), so that

    pip install ./python

works in a fresh venv with pip alone, offline: the package is pure Python,
and a wheel of it is a ZIP of its modules with the metadata of
pyproject.toml's [project] table, which the standard library can write.
There is nothing to download first, as there would be for setuptools.

The wheel holds the package folder's modules (*.py), stubs (*.pyi) and
py.typed, and the libraries that make_wheel.py puts beside them (*.so,
*.so.*, *.dll); the sdist holds what a wheel is built from. The version is
``__version__`` of the package's __init__.py, the project's one source for
it. An editable install (pip install -e) puts this folder on sys.path
through a .pth file.
"""

from __future__ import annotations

import base64
import gzip
import hashlib
import io
import re
import sys
import tarfile
import zipfile
from pathlib import Path
from typing import Any, Dict, List, Mapping, Optional, Tuple

if sys.version_info >= (3, 11):
    import tomllib
else:  # pyproject.toml asks for tomli there
    import tomli as tomllib

PACKAGE_FILES = re.compile(r"(\.pyi?|\.so(\..*)?|\.dll|^py\.typed)$")
SDIST_PACKAGE_FILES = re.compile(r"(\.pyi?|\.c|^py\.typed)$")
LIBRARIES = re.compile(r"\.(so(\..*)?|dll)$")
# Every file in the archives gets this time (that of ZIP's epoch), so that
# the same tree gives the same bytes.
ZIP_TIME = (1980, 1, 1, 0, 0, 0)


class Project:
    """The project of the folder `source`: its pyproject.toml and package."""

    def __init__(self, source: Path) -> None:
        self.source = source
        with open(source / "pyproject.toml", "rb") as file:
            self.table: Dict[str, Any] = tomllib.load(file)["project"]
        self.name: str = self.table["name"]
        self.package = source / self.name
        text = (self.package / "__init__.py").read_text(encoding="utf-8")
        found = re.search(r'^__version__ = "([^"]+)"$', text, re.MULTILINE)
        if not found:
            raise RuntimeError(f"{self.package / '__init__.py'} sets no __version__")
        self.version = found.group(1)
        self.stem = f"{self.name}-{self.version}"

    def metadata(self) -> str:
        """The core metadata (METADATA in the wheel, PKG-INFO in the sdist)."""
        lines = [
            "Metadata-Version: 2.1",
            f"Name: {self.name}",
            f"Version: {self.version}",
            f"Summary: {self.table.get('description', '')}",
        ]
        if "requires-python" in self.table:
            lines.append(f"Requires-Python: {self.table['requires-python']}")
        lines += [f"Classifier: {classifier}" for classifier in self.table.get("classifiers", [])]
        return "\n".join(lines) + "\n"

    def package_files(self, wanted: "re.Pattern[str]") -> List[Path]:
        return sorted(
            path
            for path in self.package.iterdir()
            if path.is_file() and wanted.search(path.name) and not path.name.endswith(".pyc")
        )


def record_line(name: str, data: bytes) -> str:
    """The line of RECORD for the file `name` of a wheel with content `data`."""
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{name},sha256={digest},{len(data)}"


def _write_wheel(project: Project, directory: str, entries: Mapping[str, bytes]) -> str:
    """A wheel for any Python 3 of `entries` (name in the wheel: content) and
    the project's metadata; its file name."""
    info = f"{project.stem}.dist-info"
    files: Dict[str, bytes] = dict(entries)
    files[f"{info}/METADATA"] = project.metadata().encode()
    files[f"{info}/WHEEL"] = (
        "Wheel-Version: 1.0\n"
        f"Generator: {project.name} build_backend.py\n"
        "Root-Is-Purelib: true\n"
        "Tag: py3-none-any\n"
    ).encode()
    record = [record_line(name, data) for name, data in files.items()]
    files[f"{info}/RECORD"] = ("\n".join(record + [f"{info}/RECORD,,"]) + "\n").encode()
    name = f"{project.stem}-py3-none-any.whl"
    with zipfile.ZipFile(Path(directory) / name, "w") as wheel:
        for entry, data in files.items():
            member = zipfile.ZipInfo(entry, date_time=ZIP_TIME)
            member.external_attr = (0o100755 if LIBRARIES.search(entry) else 0o100644) << 16
            member.compress_type = zipfile.ZIP_DEFLATED
            wheel.writestr(member, data)
    return name


def _tar_member(tar: tarfile.TarFile, name: str, data: bytes) -> None:
    member = tarfile.TarInfo(name)
    member.size = len(data)
    member.mode = 0o644
    tar.addfile(member, io.BytesIO(data))


# --- the hooks pip calls ---------------------------------------------------------


def get_requires_for_build_wheel(config_settings: Optional[Mapping[str, Any]] = None) -> List[str]:
    return []


def get_requires_for_build_sdist(config_settings: Optional[Mapping[str, Any]] = None) -> List[str]:
    return []


def get_requires_for_build_editable(
    config_settings: Optional[Mapping[str, Any]] = None,
) -> List[str]:
    return []


def build_wheel(
    wheel_directory: str,
    config_settings: Optional[Mapping[str, Any]] = None,
    metadata_directory: Optional[str] = None,
) -> str:
    project = Project(Path.cwd())
    entries = {
        f"{project.name}/{path.name}": path.read_bytes()
        for path in project.package_files(PACKAGE_FILES)
    }
    return _write_wheel(project, wheel_directory, entries)


def build_editable(
    wheel_directory: str,
    config_settings: Optional[Mapping[str, Any]] = None,
    metadata_directory: Optional[str] = None,
) -> str:
    project = Project(Path.cwd())
    return _write_wheel(
        project, wheel_directory, {f"{project.name}.pth": f"{project.source.resolve()}\n".encode()}
    )


def build_sdist(
    sdist_directory: str, config_settings: Optional[Mapping[str, Any]] = None
) -> str:
    project = Project(Path.cwd())
    sources: List[Tuple[str, bytes]] = [
        ("pyproject.toml", (project.source / "pyproject.toml").read_bytes()),
        ("build_backend.py", Path(__file__).read_bytes()),
        ("PKG-INFO", project.metadata().encode()),
    ]
    sources += [
        (f"{project.name}/{path.name}", path.read_bytes())
        for path in project.package_files(SDIST_PACKAGE_FILES)
    ]
    archive = io.BytesIO()
    with tarfile.open(fileobj=archive, mode="w", format=tarfile.PAX_FORMAT) as tar:
        for entry, data in sources:
            _tar_member(tar, f"{project.stem}/{entry}", data)
    name = f"{project.stem}.tar.gz"
    (Path(sdist_directory) / name).write_bytes(gzip.compress(archive.getvalue(), mtime=0))
    return name
