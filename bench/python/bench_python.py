"""The package's batch forms against the plain Python an operator would write
for the same question, over the same generated input, one run each.

Both sides' results are compared, so the plain code is known to do the same
work. Bounds: a million DNs to device IDs in at most a fifth of the plain
code's time, a million device IDs to DNs in at most half. A missed bound is
reported (MISS), never a failure: timing depends on the machine and its load.
The time of a single call is reported too.

    PRIDC_LIBRARY=... PYTHONPATH=python python3 bench/python/bench_python.py [COUNT]
"""

from __future__ import annotations

import os
import platform
import random
import re
import sys
import time
from typing import Callable, List, Optional, Sequence

import productresourceidconvert as pridc

# --- What an operator would write ----------------------------------------------
#
# The device-ID table's ranges, the number written as signed 32-bit; and for a
# DN, the first non-empty component at ",", the number after its first "=" as
# C's atoi reads it, refused outside -2**31 ... 2**32-1, None for a failure.


def plain_devid_to_fdn(device_id: int) -> str:
    if 0x3E0000 <= device_id <= 0x3F7FFF:
        keyword = "ONE"
    elif 0xA00000 <= device_id <= 0xA0FFFF:
        keyword = "EMS"
    elif 0xA10000 <= device_id <= 0xAFFFFF:
        keyword = "ONE"
    elif 0x3F8000 <= device_id <= 0x3F8FFF or device_id == 1:
        keyword = "OS"
    else:
        keyword = "NE"
    if device_id >= 2**31:
        device_id -= 2**32
    return f"{keyword}={device_id}"


NUMBER = re.compile(r"[ \t\n\v\f\r]*([+-]?[0-9]+)")


def plain_fdn_to_devid(fdn: str) -> Optional[int]:
    for component in fdn.split(","):
        if component:
            break
    else:
        return None
    _, equals, value = component.partition("=")
    if not equals:
        return None
    match = NUMBER.match(value)
    number = int(match.group(1)) if match else 0
    if not -(2**31) <= number < 2**32:
        return None
    return number & 0xFFFFFFFF


# --- Input ----------------------------------------------------------------------


def device_ids(count: int) -> List[int]:
    """Every range of the table, small IDs, and IDs spread over the whole
    32-bit space (half of them negative when written)."""
    rng = random.Random(42)
    ranges = [(4063232, 98304), (10485760, 65536), (10551296, 983040), (4161536, 4096), (0, 100000)]
    ids = []
    for i in range(count):
        kind = i % 6
        if kind == 5:
            ids.append(rng.randrange(2**32))
        else:
            base, span = ranges[kind]
            ids.append(base + rng.randrange(span))
    return ids


def fdns(count: int) -> List[str]:
    """FDNs of one and of several components, signed numbers, an empty first
    component, a value after the number, and one in a thousand that fails."""
    rng = random.Random(43)
    shapes = [
        "NE={}",
        "NE={},SH=1,SL=3",
        "ONE={}",
        "NE=-{}",
        ",EMS={},SH=2",
        "NE={}=7",
    ]
    dns = []
    for i in range(count):
        if i % 1000 == 999:
            dns.append("NE")
        else:
            dns.append(shapes[i % len(shapes)].format(rng.randrange(1, 2**31)))
    return dns


# --- Measuring ------------------------------------------------------------------


def timed(function: Callable[[], object]) -> "tuple[float, object]":
    start = time.perf_counter()
    result = function()
    return time.perf_counter() - start, result


def per_call(function: Callable[[object], object], values: Sequence[object]) -> float:
    start = time.perf_counter()
    for value in values:
        function(value)
    return (time.perf_counter() - start) / len(values)


def main(argv: List[str]) -> int:
    count = int(argv[1]) if len(argv) > 1 else 1_000_000
    ids = device_ids(count)
    dns = fdns(count)

    print(f"values:    {count} (one run each)")
    print(f"python:    {platform.python_implementation()} {platform.python_version()}")
    print(f"library:   {pridc.library_path()} ({pridc.library_version()})")
    if hasattr(os, "getloadavg"):
        print(f"machine:   {os.cpu_count()} CPUs, load average {os.getloadavg()[0]:.1f}")
    print()

    rows = []
    plain_time, plain = timed(lambda: [plain_devid_to_fdn(i) for i in ids])
    package_time, package = timed(lambda: pridc.devids_to_fdns(ids))
    if plain != package:
        print("bench_python: devids_to_fdns and the plain code disagree", file=sys.stderr)
        return 1
    rows.append(("device IDs to FDNs", package_time, plain_time, 0.5))

    plain_time, plain = timed(lambda: [plain_fdn_to_devid(dn) for dn in dns])
    package_time, package = timed(lambda: pridc.fdns_to_devids(dns, default=None))
    if plain != package:
        print("bench_python: fdns_to_devids and the plain code disagree", file=sys.stderr)
        return 1
    rows.append(("FDNs to device IDs", package_time, plain_time, 0.2))

    print(f"{'batch':<20} {'package':>10} {'plain':>10} {'ratio':>7} {'bound':>7}  result")
    for name, package_time, plain_time, bound in rows:
        ratio = package_time / plain_time
        result = "PASS" if ratio <= bound else "MISS"
        times = f"{package_time:>9.3f}s {plain_time:>9.3f}s"
        print(f"{name:<20} {times} {ratio:>7.3f} {'<= ' + str(bound):>7}  {result}")

    singles = min(count, 200_000)
    print()
    print(f"{'single call':<20} {'package':>10} {'plain':>10}   ({singles} calls)")
    for name, package_function, plain_function, values in (
        ("devid_to_fdn", pridc.devid_to_fdn, plain_devid_to_fdn, ids[:singles]),
        ("fdn_to_devid", _or_none(pridc.fdn_to_devid), plain_fdn_to_devid, dns[:singles]),
    ):
        package_ns = per_call(package_function, values) * 1e9
        plain_ns = per_call(plain_function, values) * 1e9
        print(f"{name:<20} {package_ns:>8.0f}ns {plain_ns:>8.0f}ns")
    return 0


def _or_none(function: Callable[[str], int]) -> Callable[[str], Optional[int]]:
    """`function`, with None for a DN that does not convert, like the plain code."""

    def convert(dn: str) -> Optional[int]:
        try:
            return function(dn)
        except pridc.ConversionError:
            return None

    return convert


if __name__ == "__main__":
    sys.exit(main(sys.argv))
