"""Where the converter's trace records go, and which are written.

The library writes a record for each failure (level 5) and, at finer levels,
for its start and its name conversions. Levels are given here as logging
levels and mapped onto the library's:

    library level   1 debug   2 info   3 notice   4 warning   5 error
    logging level   DEBUG     INFO     INFO       WARNING     ERROR

A threshold of logging level L writes the records whose logging level is L
or above; CRITICAL and above write none.
"""

from __future__ import annotations

import atexit
import ctypes
import datetime
import logging
import threading
from typing import Any, Dict, Optional, Union

from . import _convert, _library, _native
from ._errors import raise_status
from ._settings import PathLike, configure

LOGGER_NAME = "productresourceidconvert"

# The logging level of each library level.
LOGGING_LEVELS = {
    1: logging.DEBUG,
    2: logging.INFO,
    3: logging.INFO,
    4: logging.WARNING,
    5: logging.ERROR,
}

_lib = _native.library
_lock = threading.Lock()
# The sink the library calls, kept alive while it may call it.
_sink: Optional[object] = None
# Set by the exit hook: from then on no sink is handed to the library.
_exiting = False


def threshold(level: int) -> int:
    """The library's trace threshold for the logging level `level`: the
    lowest library level whose records map to `level` or above, 0 for none."""
    for library_level in sorted(LOGGING_LEVELS):
        if LOGGING_LEVELS[library_level] >= level:
            return library_level
    return 0


def _set_threshold(level: int) -> None:
    status = _lib.pridc_trace_level(threshold(level))
    if status:
        raise_status(status)


def _own_header(level: int) -> Dict[str, object]:
    """The trace attributes of a record that has no header from the library:
    the time and thread of now, the library level of the logging level
    `level`, and the module 0, which is none of the library's."""
    now = datetime.datetime.now(datetime.timezone.utc)
    return {
        "trace_time": now.strftime("%Y-%m-%dT%H:%M:%S.%fZ"),
        "trace_level": threshold(level) or max(LOGGING_LEVELS),
        "trace_module": 0,
        "trace_thread": threading.get_native_id(),
    }


def log_own(level: int, message: str, *args: object) -> None:
    """Logs a record of the package's own on its logger, with the attributes
    that the library's records carry there (``_own_header``), so that a
    format written for those, ``%(trace_thread)s %(message)s``, formats this
    one too."""
    logger = logging.getLogger(LOGGER_NAME)
    if logger.isEnabledFor(level):
        logger.log(level, message, *args, extra=_own_header(level))


def _log_record(logger: logging.Logger, record: str) -> None:
    # "2026-12-23T10:00:00.000000Z L5 M1 T4242 body"
    fields = record.split(" ", 4)
    try:
        if len(fields) < 5 or fields[1][0] != "L" or fields[2][0] != "M" or fields[3][0] != "T":
            raise ValueError(record)
        library_level = int(fields[1][1:])
        extra: Dict[str, object] = {
            "trace_time": fields[0],
            "trace_level": library_level,
            "trace_module": int(fields[2][1:]),
            "trace_thread": int(fields[3][1:]),
        }
        level = LOGGING_LEVELS.get(library_level, logging.WARNING)
        message = fields[4]
    except (ValueError, IndexError):
        # A record of another layout: all of it, as a warning.
        level = logging.WARNING
        extra = _own_header(level)
        message = record
    if logger.isEnabledFor(level):
        logger.log(level, "%s", message, extra=extra)


def _make_sink(logger: logging.Logger) -> object:
    @_convert.callback
    def sink(context: Optional[int], record: Any, length: int) -> None:
        # Whatever a handler or filter raises (a KeyboardInterrupt that lands
        # in it too) is raised by the call that traced, once it has returned.
        try:
            text = ctypes.string_at(record, length).decode("utf-8", "backslashreplace")
            _convert.sink_running(threading.get_ident())
            try:
                _log_record(logger, text)
            finally:
                _convert.sink_running(None)
        except BaseException as error:
            _convert.keep_exception(error)

    return _library.TRACE_SINK(sink)


def _back_to_stderr_at_exit() -> None:
    # A daemon thread that traced into the sink after the interpreter has
    # finished would be stopped inside the library, holding its lock, and
    # abort the process: the records go back to stderr first, which waits for
    # a sink that runs to return, and no sink is set again.
    global _sink, _exiting
    with _lock:
        _exiting = True
        if _sink is not None and _lib.pridc_trace_to_stderr() == _library.OK:
            _drop_sink()


# Registered on import, before any sink is set: a hook registered later, at
# the first trace_to_logging, could come while the interpreter is already
# running its exit hooks, and never run.
atexit.register(_back_to_stderr_at_exit)


def _drop_sink() -> None:
    """After the destination has changed: the library calls the old sink no more."""
    global _sink
    _sink = None
    _convert.set_sink(False)


def trace_to_logging(
    logger: Union[logging.Logger, str, None] = None, level: Optional[int] = None
) -> None:
    """Sends the converter's trace records to `logger` (a Logger, a logger's
    name, or by default the logger ``productresourceidconvert``), each at the
    logging level of its record's level, with the record's body as the
    message and its header as the LogRecord attributes ``trace_time``,
    ``trace_level`` (the library's level), ``trace_module`` and
    ``trace_thread``.

    `level` is the threshold, a logging level; by default the logger's
    effective level now (a later change of the logger's level does not
    change what the library writes: call again).

    Handlers run on the thread that converted, while the library holds its
    trace lock: other threads' records wait for them. A handler must not
    call this package (it would wait for that lock itself); it raises
    RuntimeError instead.
    """
    global _sink
    _convert.check_not_in_sink()
    if logger is None or isinstance(logger, str):
        logger = logging.getLogger(LOGGER_NAME if logger is None else logger)
    if level is None:
        level = logger.getEffectiveLevel()
    with _lock:
        if _exiting:
            raise RuntimeError("trace_to_logging() at interpreter exit: the records stay on stderr")
        sink = _make_sink(logger)
        # Before the library may call the sink, so that a handler's call is
        # refused from the first record on.
        _convert.set_sink(True)
        status = _lib.pridc_trace_to_sink(sink, None)
        if status:
            _convert.set_sink(_sink is not None)
            raise_status(status)
        # The library has stopped calling the sink before, if there was one.
        _sink = sink
        _set_threshold(level)


def trace_to_stderr(level: int = logging.ERROR) -> None:
    """Writes the converter's trace records of `level` and above (a logging
    level) to standard error, one line each, as ridconv writes them."""
    _convert.check_not_in_sink()
    with _lock:
        status = _lib.pridc_trace_to_stderr()
        if status:
            raise_status(status)
        _drop_sink()
        _set_threshold(level)


def trace_to_file(path: PathLike, level: int = logging.ERROR) -> None:
    """Appends the converter's trace records of `level` and above (a logging
    level) to the file at `path`, created when needed. A file that cannot be
    opened raises SettingsError with the library's message, and the records
    keep their previous destination and threshold."""
    _convert.check_not_in_sink()
    with _lock:
        configure(_lib.pridc_trace_to_file_ex, path)
        _drop_sink()
        _set_threshold(level)


def trace_off() -> None:
    """Writes no trace records (the initial state); the destination stays."""
    _convert.check_not_in_sink()
    with _lock:
        status = _lib.pridc_trace_level(0)
        if status:
            raise_status(status)
