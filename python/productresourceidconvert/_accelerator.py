"""The optional compiled accelerator of the single device-ID conversions.

``_speedups`` (a CPython extension for the stable ABI, CPython 3.10 and
later) converts an int in range in C, with the C function of the library
that the package loaded, and hands every other call to the package's Python
function, which stays the whole rule. Without it, or where it does not load,
the package works as it is through ctypes. It is looked for:

1. in the file that ``PRIDC_SPEEDUPS`` names, when it is set and not empty;
   set and empty, nowhere: the package goes without it;
2. otherwise in the package's own folder (as installed, or in the wheel).
"""

from __future__ import annotations

import ctypes
import importlib
import importlib.util
import inspect
import logging
import os
import sys
from types import ModuleType
from typing import Callable, Mapping, Optional, Tuple, TypeVar

from . import _convert, _native
from ._trace import log_own

ENVIRONMENT_VARIABLE = "PRIDC_SPEEDUPS"

_PACKAGE = __name__.rpartition(".")[0]
_MODULE = f"{_PACKAGE}._speedups"
_FALLBACK = "single conversions go through ctypes"

# devid_to_fdn and devid_to_resdn, whose exported forms keep their types.
F = TypeVar("F", bound=Callable[..., str])


def load(environ: Mapping[str, str] = os.environ) -> Optional[ModuleType]:
    """The accelerator module, or None where there is none that loads."""
    if sys.version_info < (3, 10):
        return None
    path = environ.get(ENVIRONMENT_VARIABLE)
    if path == "":
        return None
    # The package's own is optional: where none is installed, that is all
    # there is to say.
    if path is None and importlib.util.find_spec(_MODULE) is None:
        log_own(logging.DEBUG, "no accelerator is installed beside the package: %s", _FALLBACK)
        return None
    try:
        if path is None:
            return importlib.import_module(_MODULE)
        # importlib's description of the module in that file, and its loader.
        found = importlib.util.spec_from_file_location(_MODULE, path)
        if found is None or found.loader is None:
            raise ImportError(f"{path} is no extension module")
        module = importlib.util.module_from_spec(found)
        found.loader.exec_module(module)
        return module
    except (ImportError, OSError) as error:
        log_own(logging.DEBUG, "the accelerator does not load (%s): %s", error, _FALLBACK)
        return None


def _docstring(function: Callable[..., object]) -> str:
    # The first lines give the signature that inspect reads: one that keyword
    # calls keep too, since the fallback takes them.
    text = inspect.cleandoc(function.__doc__ or "")
    return f"{function.__name__}($module, device_id)\n--\n\n{text}"


def _accelerate(speedups: ModuleType, fallback: F, name: str) -> F:
    """The accelerator's form of `fallback`, which calls the library's C
    function `name`: the one the package loaded, at its address."""
    address = ctypes.cast(_native.library[name], ctypes.c_void_p).value
    if address is None:
        raise ValueError(f"{name} has no address")
    # Named as the package's own, which exports it: pickle finds a function
    # by its module and name, and _convert's is the Python function.
    function: F = speedups.accelerate(fallback, address, _docstring(fallback), _PACKAGE)
    return function


def accelerated(devid_to_fdn: F, devid_to_resdn: F) -> Tuple[F, F]:
    """The two conversions as the package exports them: the accelerator's,
    with the given Python functions as their fallback, where it loads; else
    the Python functions themselves."""
    speedups = load()
    if speedups is None:
        return devid_to_fdn, devid_to_resdn
    try:
        fdn = _accelerate(speedups, devid_to_fdn, "pridc_devid_to_fdn")
        resdn = _accelerate(speedups, devid_to_resdn, "pridc_devid_to_resdn")
    except (AttributeError, RuntimeError, TypeError, ValueError) as error:
        # Not this package's module, or its functions belong to an earlier
        # import of the package in this process.
        log_own(logging.DEBUG, "the accelerator is not used (%s): %s", error, _FALLBACK)
        return devid_to_fdn, devid_to_resdn
    speedups.watch(_convert.pending_exceptions())
    _convert.follow_gate(speedups.set_gate_open)
    return fdn, resdn
