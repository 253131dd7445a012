"""The package installed the Python way, each into a fresh venv, offline:
from the source tree with pip, and as the wheel that carries the C library,
in which the package needs nothing of the system but Python and libc/libstdc++."""

from __future__ import annotations

import json
import os
import pathlib
import shutil
import subprocess
import sys
import textwrap

import pytest

SOURCE = pathlib.Path(__file__).resolve().parents[1]
BUILT = os.environ["PRIDC_LIBRARY"]
# The accelerator of the build, or nothing where it was not built.
BUILT_SPEEDUPS = os.environ.get("PRIDC_SPEEDUPS")

# What the venv's Python reports: where the library came from, every
# library of the project and its dependencies mapped into the process, and
# a conversion.
REPORT = textwrap.dedent(
    """
    import json, productresourceidconvert as pridc
    names = ("ProductResourceIDConvert", "libACE")
    mapped = sorted({line.split()[-1] for line in open("/proc/self/maps")
                     if any(name in line for name in names)})
    print(json.dumps({"library": pridc.library_path(), "mapped": mapped,
                      "package": pridc.__file__, "fdn": pridc.devid_to_fdn(42)}))
    """
)


def clean_environment(**extra: str) -> dict:
    """This environment without what would find the package or the library
    for it, or give pip an index or links of its own."""
    environment = {
        name: value
        for name, value in os.environ.items()
        if name not in ("PYTHONPATH", "PRIDC_LIBRARY", "PRIDC_SPEEDUPS", "LD_LIBRARY_PATH")
        and not name.startswith("PIP_")
    }
    environment.update(PIP_CONFIG_FILE=os.devnull, PIP_DISABLE_PIP_VERSION_CHECK="1", **extra)
    return environment


def run(*command, **extra: str) -> str:
    result = subprocess.run(
        [str(part) for part in command],
        env=clean_environment(**extra),
        capture_output=True,
        text=True,
        timeout=300,
    )
    assert result.returncode == 0, f"{command}:\n{result.stdout}\n{result.stderr}"
    return result.stdout


@pytest.fixture
def venv(tmp_path):
    """A fresh venv, made by this Python; its interpreter."""
    run(sys.executable, "-m", "venv", tmp_path / "venv")
    return tmp_path / "venv" / "bin" / "python"


def report(python, **extra: str) -> dict:
    return json.loads(run(python, "-c", REPORT, **extra))


@pytest.mark.parametrize("editable", [False, True], ids=["install", "editable"])
def test_pip_installs_the_source_tree_into_a_venv_offline(venv, tmp_path, editable):
    # A copy, so that the build leaves nothing in the source tree.
    tree = tmp_path / "python"
    skipped = shutil.ignore_patterns("tests", "build", "*.egg-info", "__pycache__")
    shutil.copytree(SOURCE, tree, ignore=skipped)
    # The plain command: the package's own build backend needs nothing that
    # pip would have to download.
    run(venv, "-m", "pip", "install", "--no-index", *(["-e"] if editable else []), tree)
    # The package is the venv's, or the tree's own for an editable install;
    # the library, the system's (here the build's).
    result = report(venv, PRIDC_LIBRARY=BUILT)
    if editable:
        assert result["package"] == str(tree / "productresourceidconvert" / "__init__.py")
    else:
        assert result["package"].startswith(str(venv.parent.parent)), result
    assert (result["library"], result["fdn"]) == (BUILT, "NE=42")


def test_the_wheel_carries_the_library_and_what_it_needs(venv, tmp_path):
    output = run(sys.executable, SOURCE / "make_wheel.py", "--out", tmp_path / "dist", BUILT)
    wheel = pathlib.Path(output.split()[-1])
    assert wheel.name.startswith("productresourceidconvert-") and "manylinux_" in wheel.name
    run(venv, "-m", "pip", "install", "--no-index", wheel)
    result = report(venv)
    site = pathlib.Path(result["package"]).parent
    assert pathlib.Path(result["library"]).parent == site, result
    assert result["fdn"] == "NE=42"
    # Everything of the project and ACE from the wheel, nothing from the
    # system or the build.
    mapped = [pathlib.Path(path) for path in result["mapped"]]
    assert {path.parent for path in mapped} == {site}, result["mapped"]
    assert any(path.name.startswith("libACE") for path in mapped)


@pytest.mark.skipif(not BUILT_SPEEDUPS, reason="the accelerator was not built")
def test_the_wheel_with_the_accelerator_is_for_the_stable_abi_and_uses_it(venv, tmp_path):
    output = run(
        sys.executable,
        SOURCE / "make_wheel.py",
        "--out",
        tmp_path / "dist",
        "--speedups",
        BUILT_SPEEDUPS,
        BUILT,
    )
    wheel = pathlib.Path(output.split()[-1])
    assert "-cp310-abi3-manylinux_" in wheel.name, wheel.name
    run(venv, "-m", "pip", "install", "--no-index", wheel)
    used = run(
        venv,
        "-c",
        "import inspect, productresourceidconvert as pridc;"
        "print(inspect.isbuiltin(pridc.devid_to_fdn), pridc.devid_to_fdn(42),"
        " pridc.devid_to_fdn.__self__.__file__)",
    ).split()
    assert used[:2] == ["True", "NE=42"]
    assert pathlib.Path(used[2]).parent == pathlib.Path(report(venv)["package"]).parent
