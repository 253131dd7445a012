#!/usr/bin/env python3
"""Checks the Windows glue DLL against what a JVM of its architecture looks up.

    check_windows_exports.py --dll DLL --jar JAR --javap JAVAP --objdump OBJDUMP --nm NM

There is no Windows JVM here to load it, so the check reads what one would:

- its machine is the build's (i386 or x86-64, from the PE header);
- for each native method of productresourceidconvert.Glue (javap lists them
  with their descriptors) the DLL exports a name the JVM asks GetProcAddress
  for. HotSpot asks first for the decorated name of a __stdcall function,
  _Java_<class>_<method>@<bytes>, and then for the bare Java_<class>_<method>;
  a 64-bit JVM only for the bare one. <bytes> is the size of the arguments on
  the stack: JNIEnv*, the jclass, and each parameter, 4 bytes a word and 8 a
  long or double. JNI_OnLoad is asked for as _JNI_OnLoad@8, then JNI_OnLoad;
- on 32-bit x86 the function behind each name is __stdcall with those bytes
  of arguments: its own symbol (the DLL of the build keeps its symbol table)
  is decorated so, which the compiler does only for __stdcall, and with the
  size it pops;
- it exports nothing else.
"""

from __future__ import annotations

import argparse
import re
import subprocess
import sys
from typing import Dict, List, Set, Tuple

GLUE_CLASS = "productresourceidconvert.Glue"


def output(command: List[str]) -> str:
    return subprocess.run(command, check=True, stdout=subprocess.PIPE, text=True).stdout


def mangled(name: str) -> str:
    """A name as JNI writes it in a function's name."""
    out = []
    for c in name:
        if c == ".":
            out.append("_")
        elif c == "_":
            out.append("_1")
        elif c == ";":
            out.append("_2")
        elif c == "[":
            out.append("_3")
        elif c.isascii() and c.isalnum():
            out.append(c)
        else:
            out.append(f"_0{ord(c):04x}")
    return "".join(out)


def argument_slots(descriptor: str) -> int:
    """Words of a method's parameters: 2 for long and double, 1 for the rest."""
    parameters = descriptor[1:descriptor.index(")")]
    slots = 0
    i = 0
    while i < len(parameters):
        c = parameters[i]
        if c in "JD":
            slots += 2
            i += 1
        elif c == "L":
            slots += 1
            i = parameters.index(";", i) + 1
        elif c == "[":
            slots += 1
            while parameters[i] == "[":
                i += 1
            i = parameters.index(";", i) + 1 if parameters[i] == "L" else i + 1
        else:
            slots += 1
            i += 1
    return slots


def native_methods(javap: str, jar: str) -> List[Tuple[str, int]]:
    """(JNI name, bytes of arguments on a 32-bit stack) of each native method."""
    listing = output([javap, "-p", "-s", "-cp", jar, GLUE_CLASS]).splitlines()
    methods = []
    for i, line in enumerate(listing):
        match = re.search(r"\bstatic native \S+ (\w+)\(", line)
        if not match:
            continue
        descriptor = listing[i + 1].strip()
        if not descriptor.startswith("descriptor: "):
            sys.exit(f"javap gives no descriptor for {match.group(1)}")
        descriptor = descriptor[len("descriptor: "):]
        name = f"Java_{mangled(GLUE_CLASS)}_{mangled(match.group(1))}"
        # JNIEnv* and the jclass, then the parameters.
        methods.append((name, 4 * (2 + argument_slots(descriptor))))
    if not methods:
        sys.exit(f"javap lists no native method of {GLUE_CLASS}")
    return methods


def exports(objdump: str, dll: str) -> Set[str]:
    names = set()
    in_table = False
    for line in output([objdump, "-p", dll]).splitlines():
        if "[Ordinal/Name Pointer] Table" in line:
            in_table = True
            continue
        if in_table:
            match = re.match(r"\s+\[\s*\d+\]\s+(\S+)", line)
            if not match:
                break
            names.add(match.group(1))
    return names


def machine(objdump: str, dll: str) -> str:
    header = output([objdump, "-f", dll])
    if "pei-i386" in header:
        return "i386"
    if "pei-x86-64" in header:
        return "x86-64"
    sys.exit(f"{dll}: no PE file of i386 or x86-64:\n{header}")


def stdcall_symbols(nm: str, dll: str) -> Dict[str, int]:
    """The __stdcall functions of the DLL's symbol table: name -> bytes."""
    symbols = {}
    for line in output([nm, dll]).splitlines():
        match = re.match(r"\S+\s+T\s+_(\w+)@(\d+)$", line)
        if match:
            symbols[match.group(1)] = int(match.group(2))
    return symbols


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("dll", "jar", "javap", "objdump", "nm"):
        parser.add_argument(f"--{option}", required=True)
    arguments = parser.parse_args()

    bits32 = machine(arguments.objdump, arguments.dll) == "i386"
    exported = exports(arguments.objdump, arguments.dll)
    symbols = stdcall_symbols(arguments.nm, arguments.dll) if bits32 else {}
    wanted = native_methods(arguments.javap, arguments.jar) + [("JNI_OnLoad", 8)]
    failures = []
    found = set()
    for name, size in wanted:
        # What the JVM asks GetProcAddress for, in its order.
        lookups = [f"_{name}@{size}", name] if bits32 else [name]
        hit = next((lookup for lookup in lookups if lookup in exported), None)
        if hit is None:
            failures.append(f"exports none of {' '.join(lookups)}")
            continue
        found.add(hit)
        if bits32 and symbols.get(name) != size:
            failures.append(f"{name} is not __stdcall with {size} bytes of arguments "
                            f"(its symbol says {symbols.get(name)})")
    for extra in sorted(exported - found):
        failures.append(f"exports {extra}, which no JVM asks for")
    for failure in failures:
        print(f"check_windows_exports: {arguments.dll}: {failure}", file=sys.stderr)
    if not failures:
        print(f"check_windows_exports: {len(wanted)} functions, each under a name a "
              f"{'32' if bits32 else '64'}-bit JVM looks up")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
