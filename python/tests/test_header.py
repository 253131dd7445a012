"""The constants and ctypes signatures the package declares, checked against
the C header they are written from."""

from __future__ import annotations

import ctypes
import pathlib
import re
from typing import Any, Dict, List, Tuple

import pytest

from productresourceidconvert import _library

HEADER = (
    pathlib.Path(__file__).resolve().parents[2]
    / "include"
    / "ProductResourceIDConvert"
    / "ProductResourceIDConvertC.h"
)


def header_text() -> str:
    text = HEADER.read_text()
    return re.sub(r"/\*.*?\*/", " ", text, flags=re.DOTALL)


def c_type(declaration: str) -> str:
    """The type of a declaration, its name dropped and its blanks made
    plain: "const char *path" is "const char*"."""
    without_name = re.sub(r"\s*\b\w+$", "", declaration.strip())
    return re.sub(r"\s*\*", "*", " ".join(without_name.split()))


def parse_parameters(text: str) -> List[str]:
    """The types of a C parameter list."""
    text = text.strip()
    if text in ("", "void"):
        return []
    return [c_type(parameter) for parameter in text.split(",")]


def header_functions() -> Dict[str, Tuple[str, List[str]]]:
    functions = {}
    pattern = r"PRIDC_C_API\s+([\w\s\*]+?)\s*PRIDC_CALL\s+(\w+)\s*\(([^)]*)\)\s*;"
    for restype, name, parameters in re.findall(pattern, header_text()):
        functions[name] = (c_type(restype + " name"), parse_parameters(parameters))
    return functions


def header_constants() -> Dict[str, int]:
    """The header's integer macros, by name without the prefix. A value may
    be an expression of numbers, earlier macros, SIZE_MAX and the sizes of
    fixed-width types, as the bounds of sizes are; it is evaluated with this
    process's size_t, the one the package was loaded with."""
    known = {
        "SIZE_MAX": 2 ** (8 * ctypes.sizeof(ctypes.c_size_t)) - 1,
        "sizeof(uint32_t)": 4,
    }
    constants: Dict[str, int] = {}
    pattern = r"^#define\s+PRIDC_(\w+)\s+(\(?[-\w\s()/*+]*\)?)\s*$"
    for name, expression in re.findall(pattern, header_text(), re.MULTILINE):
        for word, value in known.items():
            expression = expression.replace(word, str(value))
        expression = re.sub(r"\bPRIDC_(\w+)", lambda m: str(constants.get(m[1], m[0])), expression)
        if re.fullmatch(r"[-\d\s()/*+]+", expression):
            # Integer division, as C's on these non-negative operands.
            constants[name] = int(eval(expression.strip().replace("/", "//"), {"__builtins__": {}}))
    return constants


SCALARS = {
    "int": ctypes.c_int,
    "unsigned": ctypes.c_uint,
    "unsigned int": ctypes.c_uint,
    "char": ctypes.c_char,
    "size_t": ctypes.c_size_t,
    "uint32_t": ctypes.c_uint32,
    "void*": ctypes.c_void_p,
}


# The callback types the package hands to C: each typedef's result type and
# the ctypes function type the package declares for it.
CALLBACKS = {
    "pridc_trace_sink": ("void", _library.TRACE_SINK),
    "pridc_settings_lookup": ("int", _library.SETTINGS_LOOKUP),
}


def matches(c_type: str, declared: object) -> bool:
    """Whether the ctypes type `declared` passes or returns a C `c_type`."""
    if c_type in SCALARS:
        return declared is SCALARS[c_type]
    if c_type in ("char*", "const char*"):
        return declared in (ctypes.c_char_p, ctypes.POINTER(ctypes.c_char), ctypes.c_void_p)
    if c_type in CALLBACKS:
        return declared is CALLBACKS[c_type][1]
    if c_type.endswith("*"):
        # An address (of an array.array buffer) stands for any pointer.
        pointee = c_type[:-1].replace("const ", "")
        return declared is ctypes.c_void_p or (
            pointee in SCALARS and declared is ctypes.POINTER(SCALARS[pointee])
        )
    return False


class Recorder:
    """Stands for the library in `declare`, keeping what it is told."""

    def __init__(self) -> None:
        self.functions: Dict[str, Any] = {}

    def __getattr__(self, name: str) -> object:
        function = type("Function", (), {})()
        self.functions[name] = function
        return function


def declared_functions() -> Dict[str, object]:
    recorder = Recorder()
    _library.declare(recorder)  # type: ignore[arg-type]
    return recorder.functions


def test_the_header_is_parsed():
    # A parser that finds nothing would pass every check below.
    assert len(header_functions()) >= len(declared_functions()) > 10
    assert "E_CONVERSION" in header_constants()


@pytest.mark.parametrize("name", sorted(declared_functions()))
def test_each_declared_function_has_the_header_s_signature(name):
    functions = header_functions()
    assert name in functions, f"{name} is not in {HEADER.name}"
    restype, parameters = functions[name]
    declared = declared_functions()[name]
    expected_restype = None if restype == "void" else restype
    if expected_restype is None:
        assert declared.restype is None
    else:
        assert matches(expected_restype, declared.restype), (restype, declared.restype)
    assert len(declared.argtypes) == len(parameters), parameters
    for position, (c_type, ctype) in enumerate(zip(parameters, declared.argtypes)):
        assert matches(c_type, ctype), f"parameter {position}: {c_type} declared as {ctype}"


def test_each_declared_constant_has_the_header_s_value():
    constants = header_constants()
    declared = {
        name: getattr(_library, name)
        for name in dir(_library)
        # SIZE_MAX is C's own, not the header's: the package computes it.
        if re.fullmatch(r"(OK|E_[A-Z_]+|[A-Z_]+_MAX|NUL_TERMINATED)", name) and name != "SIZE_MAX"
    }
    assert declared, "the package declares no constants"
    for name, value in declared.items():
        assert constants.get(name) == value, f"PRIDC_{name} is {constants.get(name)}, not {value}"


@pytest.mark.parametrize("name", sorted(CALLBACKS))
def test_each_callback_type_has_the_header_s_signature(name):
    restype, declared = CALLBACKS[name]
    match = re.search(
        rf"typedef\s+{restype}\s*\(\s*PRIDC_CALL\s*\*\s*{name}\s*\)\s*\(([^)]*)\)\s*;",
        header_text(),
    )
    assert match, f"no {name} typedef returning {restype}"
    parameters = parse_parameters(match.group(1))
    function_type: Any = declared
    assert function_type._restype_ is (None if restype == "void" else SCALARS[restype])
    assert len(function_type._argtypes_) == len(parameters)
    for c_type, ctype in zip(parameters, function_type._argtypes_):
        assert matches(c_type, ctype), (c_type, ctype)
