"""The Python package as one way into the library, for the table that every
way is held to (WaysInTest.cpp, which runs this script and reads what it
prints).

    python3 python_way.py --library LIB --package DIR --speedups FILE|"" \
        --trace file|logging --scratch DIR [--settings FILE] <runs >outcomes

Each run on standard input is a line "run COMMAND FORM THRESHOLD" (FORM is
single or batch, THRESHOLD a library level, 0 for none), a line
"value HEX" for each value, and "end". For each run the script prints a line
"result HEX" or "refused" for each value, a line "record HEX" for each trace
record the conversions wrote ("L5 M1 <body>", the body as the library's
trace writes it), and "end". The trace goes to a file of its own for each
run (trace_to_file), or to a logger (trace_to_logging), which the
accelerator leaves to the Python functions.
"""

from __future__ import annotations

import argparse
import inspect
import logging
import os
import sys
from pathlib import Path
from typing import Any, Callable, Dict, List

# The library level each logging level's threshold gives (the package's own
# mapping). No logging level gives 3.
LOGGING_LEVELS = {0: logging.CRITICAL, 1: logging.DEBUG, 2: logging.INFO, 4: logging.WARNING,
                  5: logging.ERROR}


class Records(logging.Handler):
    """The converter's records that reach the logger; the package's own
    (module 0) are left out."""

    def __init__(self) -> None:
        super().__init__(logging.DEBUG)
        self.kept: List[bytes] = []

    def emit(self, record: logging.LogRecord) -> None:
        module = getattr(record, "trace_module", 0)
        if module:
            line = f"L{getattr(record, 'trace_level')} M{module} {record.getMessage()}"
            self.kept.append(line.encode("utf-8"))


def without_time_and_thread(line: bytes) -> bytes:
    """ "2026-12-22T16:10:12.123456Z L5 M1 T4242 body" as "L5 M1 body". """
    fields = line.split(b" ", 4)
    return b" ".join(fields[1:3]) + b" " + (fields[4] if len(fields) > 4 else b"")


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--library", required=True)
    parser.add_argument("--package", required=True)
    parser.add_argument("--speedups", required=True)
    parser.add_argument("--trace", choices=("file", "logging"), required=True)
    parser.add_argument("--scratch", type=Path, required=True)
    parser.add_argument("--settings")
    arguments = parser.parse_args()

    os.environ["PRIDC_LIBRARY"] = arguments.library
    os.environ["PRIDC_SPEEDUPS"] = arguments.speedups
    sys.dont_write_bytecode = True
    sys.path.insert(0, arguments.package)
    import productresourceidconvert as pridc  # noqa: E402 (after its environment)

    if arguments.settings:
        pridc.load_settings(arguments.settings)
    # The converter is made before anything is traced.
    pridc.dn_separator()
    # A way that is to run on the accelerator does, or says why not.
    if arguments.speedups and not inspect.isbuiltin(pridc.devid_to_fdn):
        sys.exit(f"the accelerator {arguments.speedups} is not in use")

    singles: Dict[str, Callable[[Any], Any]] = {
        "devid2fdn": pridc.devid_to_fdn,
        "devid2resdn": pridc.devid_to_resdn,
        "fdn2devid": pridc.fdn_to_devid,
        "resdn2devid": pridc.resdn_to_devid,
        "resdn2fdn": pridc.resdn_to_fdn,
        "fdn2resdn": pridc.fdn_to_resdn,
    }
    batches: Dict[str, Callable[[List[Any]], List[Any]]] = {
        "devid2fdn": pridc.devids_to_fdns,
        "devid2resdn": pridc.devids_to_resdns,
        "fdn2devid": lambda dns: pridc.fdns_to_devids(dns, default=None),
        "resdn2devid": lambda dns: pridc.resdns_to_devids(dns, default=None),
    }
    logger = logging.getLogger("ways_in")
    logger.setLevel(logging.DEBUG)
    logger.propagate = False
    records = Records()
    logger.addHandler(records)

    out = sys.stdout.buffer
    lines = sys.stdin.buffer.read().split(b"\n")
    for number, run in enumerate(lines):
        if not run.startswith(b"run "):
            continue
        command, form, threshold_text = run.decode().split()[1:]
        values: List[bytes] = []
        at = number + 1
        while lines[at] != b"end":
            values.append(bytes.fromhex(lines[at][len(b"value "):].decode()))
            at += 1
        takes_ids = command.startswith("devid")
        given: List[Any] = [int(value) for value in values] if takes_ids else list(values)
        level = LOGGING_LEVELS[int(threshold_text)]

        trace_file = arguments.scratch / f"trace-{number}.log"
        records.kept.clear()
        if arguments.trace == "file":
            pridc.trace_to_file(trace_file, level)
        else:
            pridc.trace_to_logging(logger, level)

        results: List[Any] = []
        if form == "batch":
            results = list(batches[command](given))
        else:
            for value in given:
                try:
                    results.append(singles[command](value))
                except pridc.ConversionError:
                    results.append(None)

        pridc.trace_off()
        kept = records.kept
        if arguments.trace == "file" and trace_file.exists():
            kept = [without_time_and_thread(line) for line in trace_file.read_bytes().splitlines()]
        for result in results:
            if result is None:
                out.write(b"refused\n")
            else:
                text = result.encode("utf-8", "surrogateescape") if isinstance(result, str) \
                    else str(result).encode()
                out.write(b"result " + text.hex().encode() + b"\n")
        for line in kept:
            out.write(b"record " + line.hex().encode() + b"\n")
        out.write(b"end\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
