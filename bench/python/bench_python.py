"""The package against the best plain Python an operator would write for the
same question, over the same generated input, side by side in each round.

Every contender's results are checked equal to the package's before any of
them is timed, so the plain code is known to do the same work. Each row is
timed in every round, the contenders one after the other, and reported as
the medians over the rounds with their ratio against its bound:

- device IDs to FDNs, a batch: at most half the plain code's time;
- FDNs to device IDs, a batch: at most a fifth;
- devid_to_fdn, one call: at most 2.5 times the plain function;
- fdn_to_devid, one call: reported, no bound.

The time of the bare ctypes call of the C function behind devid_to_fdn is
reported too: the floor of a conversion that calls C through ctypes once per
value, which the package's compiled accelerator (PRIDC_SPEEDUPS) goes
without. A missed bound is reported (MISS), never a failure: timing depends
on the machine and its load (pin the run to one CPU with taskset for steady
figures).

    PRIDC_LIBRARY=... PYTHONPATH=python python3 bench/python/bench_python.py [COUNT [ROUNDS]]
"""

from __future__ import annotations

import ctypes
import gc
import inspect
import os
import platform
import random
import re
import statistics
import sys
import time
from bisect import bisect_right
from typing import Any, Callable, Dict, List, NamedTuple, Optional, Sequence

import productresourceidconvert as pridc

# --- What an operator would write ----------------------------------------------
#
# The device-ID table as the first ID of each run of one keyword, found with
# bisect, the number written as signed 32-bit; and for a DN, the first
# non-empty component at ",", the number after its first "=" as C's atoi reads
# it, refused outside -2**31 ... 2**32-1, None for a failure.

_RUN_STARTS = [0, 1, 2, 0x3E0000, 0x3F8000, 0x3F9000, 0xA00000, 0xA10000, 0xB00000]
_RUN_KEYWORDS = ["NE=", "OS=", "NE=", "ONE=", "OS=", "NE=", "EMS=", "ONE=", "NE="]


def plain_devid_to_fdn(device_id: int) -> str:
    signed = device_id - 0x100000000 if device_id > 0x7FFFFFFF else device_id
    return f"{_RUN_KEYWORDS[bisect_right(_RUN_STARTS, device_id) - 1]}{signed}"


# What atoi reads where int() refuses the whole value (text after the number,
# no digits at all).
_ATOI = re.compile(r"[ \t\n\v\f\r]*([+-]?[0-9]+)")


def plain_fdn_to_devid(fdn: str) -> Optional[int]:
    # int() also reads "_" between digits and digits other than ASCII, where
    # atoi stops; the input holds neither.
    _, equals, value = fdn.lstrip(",").partition(",")[0].partition("=")
    if not equals:
        return None
    try:
        number = int(value)
    except ValueError:
        match = _ATOI.match(value)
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


# --- Contenders -----------------------------------------------------------------
#
# A row answers one question over one input with each of its contenders. A
# contender gives every result, to be checked against the package's, and a
# run of the same work that is timed: a batch is the same call both ways; a
# single call is timed in a plain loop, its results dropped.

# A single call's row times this many calls.
SINGLE_CALLS = 200_000


class Contender(NamedTuple):
    name: str
    results: Callable[[], object]
    run: Callable[[], object]


def batch(name: str, function: Callable[[], object]) -> Contender:
    return Contender(name, function, function)


def single(
    name: str,
    function: Callable[[Any], object],
    values: Sequence[object],
    checked: Optional[Callable[[Any], object]] = None,
) -> Contender:
    """`function` called once per value; its results are those of `checked`
    when given, which stands for it where the plain code's results differ in
    form."""
    results_of = function if checked is None else checked

    def run() -> None:
        for value in values:
            function(value)

    return Contender(name, lambda: [results_of(value) for value in values], run)


def bare_devid_to_fdn(device_ids: Sequence[int]) -> Contender:
    """The C function behind devid_to_fdn called through ctypes as cheaply as
    it goes, into one buffer of its own: what a call costs before any check,
    buffer or text of the package's."""
    function = ctypes.CDLL(pridc.library_path())["pridc_devid_to_fdn"]
    function.restype = ctypes.c_int
    buffer = (ctypes.c_char * 15)()
    size = ctypes.c_size_t(len(buffer))

    def dn(device_id: int) -> object:
        status = function(device_id, buffer, size, None)
        return buffer.value.decode() if status == 0 else status

    def run() -> None:
        for device_id in device_ids:
            function(device_id, buffer, size, None)

    return Contender("bare ctypes call", lambda: [dn(i) for i in device_ids], run)


def _or_none(function: Callable[[str], int]) -> Callable[[str], Optional[int]]:
    """`function`, with None for a DN that does not convert, like the plain code."""

    def convert(dn: str) -> Optional[int]:
        try:
            return function(dn)
        except pridc.ConversionError:
            return None

    return convert


class Row:
    def __init__(
        self, name: str, contenders: List[Contender], bound: Optional[float], calls: int = 0
    ) -> None:
        self.name = name
        # The package's first, then the plain code's, then any reported beside.
        self.contenders = contenders
        self.bound = bound
        self.calls = calls  # a single call's row: the calls of a run; 0 for a batch
        self.times: Dict[str, List[float]] = {c.name: [] for c in contenders}

    def check(self) -> Optional[str]:
        """None when every contender gives the package's results, else where one differs."""
        expected = self.contenders[0].results()
        for contender in self.contenders[1:]:
            results = contender.results()
            if results != expected:
                assert isinstance(results, list) and isinstance(expected, list)
                pairs = zip(results, expected)
                where = next((i for i, (a, b) in enumerate(pairs) if a != b), len(results))
                return f"{self.name}: {contender.name} and the package disagree at item {where}"
        return None

    def run_round(self) -> None:
        for contender in self.contenders:
            self.times[contender.name].append(timed(contender.run))

    def median(self, index: int) -> float:
        """The median time of a contender's run, per call in a single call's row."""
        median = statistics.median(self.times[self.contenders[index].name])
        return median / self.calls if self.calls else median

    def time(self, index: int) -> str:
        seconds = self.median(index)
        return f"{seconds * 1e9:>8.0f}ns" if self.calls else f"{seconds:>9.3f}s"


def timed(run: Callable[[], object]) -> float:
    # As timeit does: a collection that one contender's garbage starts would
    # land on whichever runs next.
    gc.collect()
    gc.disable()
    try:
        start = time.perf_counter()
        run()
        return time.perf_counter() - start
    finally:
        gc.enable()


def rows(count: int) -> List[Row]:
    ids = device_ids(count)
    dns = fdns(count)
    singles = min(count, SINGLE_CALLS)
    single_ids = ids[:singles]
    # One call of the package raises for a DN that fails where the plain
    # function gives None: single calls are timed on the DNs that convert.
    single_dns = [dn for dn in dns[:singles] if plain_fdn_to_devid(dn) is not None]
    return [
        Row(
            "device IDs to FDNs",
            [
                batch("package", lambda: pridc.devids_to_fdns(ids)),
                batch("plain", lambda: [plain_devid_to_fdn(i) for i in ids]),
            ],
            0.5,
        ),
        Row(
            "FDNs to device IDs",
            [
                batch("package", lambda: pridc.fdns_to_devids(dns, default=None)),
                batch("plain", lambda: [plain_fdn_to_devid(dn) for dn in dns]),
            ],
            0.2,
        ),
        Row(
            "devid_to_fdn",
            [
                single("package", pridc.devid_to_fdn, single_ids),
                single("plain", plain_devid_to_fdn, single_ids),
                bare_devid_to_fdn(single_ids),
            ],
            2.5,
            len(single_ids),
        ),
        Row(
            "fdn_to_devid",
            [
                single("package", pridc.fdn_to_devid, single_dns, _or_none(pridc.fdn_to_devid)),
                single("plain", plain_fdn_to_devid, single_dns),
            ],
            None,
            len(single_dns),
        ),
    ]


def main(argv: List[str]) -> int:
    count = int(argv[1]) if len(argv) > 1 else 1_000_000
    rounds = int(argv[2]) if len(argv) > 2 else 7
    table = rows(count)

    print(f"values:    {count} (batches), {min(count, SINGLE_CALLS)} (single calls)")
    print(f"rounds:    {rounds}, medians reported")
    print(f"python:    {platform.python_implementation()} {platform.python_version()}")
    print(f"library:   {pridc.library_path()} ({pridc.library_version()})")
    accelerated = inspect.isbuiltin(pridc.devid_to_fdn)
    print(f"single:    {'the accelerator' if accelerated else 'ctypes'} (devid_to_fdn)")
    if hasattr(os, "sched_getaffinity"):
        print(f"CPUs:      {len(os.sched_getaffinity(0))} of {os.cpu_count()} to run on")
    if hasattr(os, "getloadavg"):
        print(f"load:      {os.getloadavg()[0]:.1f}")
    print()

    for row in table:
        problem = row.check()
        if problem is not None:
            print(f"bench_python: {problem}", file=sys.stderr)
            return 1
    for _ in range(rounds):
        for row in table:
            row.run_round()

    print(f"{'':<20} {'package':>10} {'plain':>10} {'ratio':>7} {'bound':>7}  result")
    for row in table:
        plain = row.median(1)
        ratio = row.median(0) / plain
        if row.bound is None:
            bound, verdict = "-", "(reported)"
        else:
            bound, verdict = f"<= {row.bound}", "PASS" if ratio <= row.bound else "MISS"
        print(f"{row.name:<20} {row.time(0)} {row.time(1)} {ratio:>7.3f} {bound:>7}  {verdict}")
        for index in range(2, len(row.contenders)):
            ratio = row.median(index) / plain
            name = row.contenders[index].name
            print(f"  {name:<18} {row.time(index)} {'':>10} {ratio:>7.3f} {'-':>7}  (reported)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
