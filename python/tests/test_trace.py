"""The converter's trace records: into logging, to a file, to stderr."""

from __future__ import annotations

import logging
import signal
import subprocess
import sys
import textwrap

import pytest

import productresourceidconvert as pridc
from conftest import run_python


@pytest.fixture(autouse=True)
def trace_back_off():
    yield
    pridc.trace_to_stderr(logging.CRITICAL)  # and no records


def logged(caplog, name=pridc.LOGGER_NAME):
    return [record for record in caplog.records if record.name == name]


def test_a_failed_conversion_is_logged_as_errors_with_the_record_header(caplog):
    caplog.set_level(logging.DEBUG, logger=pridc.LOGGER_NAME)
    pridc.trace_to_logging(level=logging.ERROR)
    with pytest.raises(pridc.ConversionError):
        pridc.fdn_to_devid("NE")
    records = logged(caplog)
    assert [record.levelno for record in records] == [logging.ERROR, logging.ERROR]
    assert "strResDN(NE)" in records[0].getMessage()
    assert "strFdn=NE" in records[1].getMessage()
    header = records[0]
    assert (header.trace_level, header.trace_module) == (5, 1)
    assert header.trace_thread > 0 and header.trace_time.endswith("Z")


@pytest.mark.parametrize(
    "level, levels_logged",
    [
        (logging.DEBUG, {logging.DEBUG, logging.ERROR}),
        (logging.INFO, {logging.ERROR}),
        (logging.ERROR, {logging.ERROR}),
        (logging.CRITICAL, set()),
    ],
)
def test_the_threshold_is_a_logging_level(caplog, level, levels_logged):
    caplog.set_level(logging.DEBUG, logger=pridc.LOGGER_NAME)
    pridc.trace_to_logging(level=level)
    pridc.resdn_to_fdn("NE=5")  # level-1 records
    pridc.fdns_to_devids(["NE"], default=None)  # level-5 records
    assert {record.levelno for record in logged(caplog)} == levels_logged


def test_by_default_the_threshold_is_the_loggers_level(caplog):
    logger = logging.getLogger("test.pridc")
    logger.setLevel(logging.DEBUG)
    pridc.trace_to_logging("test.pridc")
    pridc.resdn_to_fdn("NE=5")
    assert any("strResDN(NE=5)" in record.getMessage() for record in logged(caplog, "test.pridc"))
    logger.setLevel(logging.ERROR)
    caplog.clear()
    pridc.trace_to_logging(logger)
    pridc.resdn_to_fdn("NE=5")
    assert logged(caplog, "test.pridc") == []


def test_records_are_appended_to_a_file_and_an_unusable_one_changes_nothing(caplog, tmp_path):
    trace = tmp_path / "trace.log"
    pridc.trace_to_file(trace)
    pridc.fdns_to_devids(["NE", "NE=1"], default=None)
    pridc.trace_to_file(str(trace))
    pridc.fdns_to_devids(["x"], default=None)
    lines = trace.read_text().splitlines()
    assert len(lines) == 4 and all(" L5 M1 T" in line for line in lines)

    caplog.set_level(logging.DEBUG, logger=pridc.LOGGER_NAME)
    pridc.trace_to_logging(level=logging.ERROR)
    with pytest.raises(pridc.SettingsError, match=str(tmp_path)):
        pridc.trace_to_file(tmp_path)  # a folder
    pridc.fdns_to_devids(["NE"], default=None)
    assert len(logged(caplog)) == 2


def test_a_handler_that_calls_the_package_is_refused_instead_of_hanging():
    result = run_python(
        """
        import logging, threading
        import productresourceidconvert as pridc

        refusals = []

        class Reentrant(logging.Handler):
            def emit(self, record):
                try:
                    pridc.fdn_to_devid("NE")  # would trace, under the lock held
                except RuntimeError:
                    refusals.append(record.getMessage())

        logger = logging.getLogger(pridc.LOGGER_NAME)
        logger.addHandler(Reentrant())
        pridc.trace_to_logging(level=logging.ERROR)
        pridc.fdns_to_devids(["NE"], default=None)
        print(len(refusals), pridc.devid_to_fdn(1))
        """,
        timeout=30,
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout == "2 OS=1\n"


def test_records_of_many_threads_all_reach_logging():
    result = run_python(
        """
        import logging, threading
        import productresourceidconvert as pridc

        class Count(logging.Handler):
            count = 0
            def emit(self, record):
                Count.count += 1

        logging.getLogger(pridc.LOGGER_NAME).addHandler(Count())
        pridc.trace_to_logging(level=logging.ERROR)

        def convert():
            for _ in range(200):
                pridc.fdns_to_devids(["NE", "NE=1", ""], default=None)

        threads = [threading.Thread(target=convert) for _ in range(8)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        print(Count.count)
        """,
        timeout=60,
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout == f"{8 * 200 * 4}\n"


def test_records_go_back_to_stderr():
    result = run_python(
        """
        import logging
        import productresourceidconvert as pridc
        pridc.trace_to_logging(level=logging.ERROR)
        pridc.trace_to_stderr()
        pridc.fdns_to_devids(["NE"], default=None)
        """
    )
    assert result.returncode == 0
    assert result.stderr.count(" L5 M1 T") == 2


def test_a_trace_file_refused_with_a_long_reason_names_it_whole(tmp_path):
    folder = tmp_path.joinpath("文" * 80, "字" * 80, "漢" * 80)
    folder.mkdir(parents=True)
    with pytest.raises(pridc.SettingsError) as caught:
        pridc.trace_to_file(folder / "no_such_folder" / "trace.log")
    message = str(caught.value)
    assert len(message.encode()) > 1024
    assert message.endswith("no_such_folder/trace.log': No such file or directory")


class Raising(logging.Filter):
    """Raises `error` for each record it sees; logging lets a filter's
    exception out of Logger.log, as a handler's KeyboardInterrupt."""

    def __init__(self, error):
        super().__init__()
        self.error = error
        self.seen = 0

    def filter(self, record):
        self.seen += 1
        raise self.error


@pytest.mark.parametrize(
    "call",
    [
        lambda: pridc.fdn_to_devid("NE"),
        lambda: pridc.fdns_to_devids(["NE=1", "NE", "x"], default=None),
        lambda: pridc.fdns_to_devids(["NE=1\n", "NE"]),  # the second delimiter
        lambda: pridc.fdns_to_devids([bytes(range(256)), "NE=1"]),  # one call a DN
        lambda: list(pridc.iter_resdns_to_devids(["NE=1", "NE"], chunk_size=1)),
    ],
)
@pytest.mark.parametrize("error", [ValueError("from a filter"), KeyboardInterrupt()])
def test_an_exception_of_a_handler_is_raised_by_the_call_that_traced(call, error):
    logger = logging.getLogger("test.pridc.raising")
    raising = Raising(error)
    logger.addFilter(raising)
    try:
        pridc.trace_to_logging(logger, level=logging.ERROR)
        with pytest.raises(type(error)) as caught:
            call()
        assert caught.value is error and raising.seen >= 1
        # Raised once: the next call converts as before.
        pridc.trace_off()
        assert pridc.fdn_to_devid("NE=3") == 3
    finally:
        logger.removeFilter(raising)


class Numbering(logging.Filter):
    """Raises a new ValueError for each record, naming its number."""

    def __init__(self):
        super().__init__()
        self.seen = 0

    def filter(self, record):
        self.seen += 1
        raise ValueError(f"record {self.seen}")


@pytest.mark.parametrize(
    "call",
    [
        # Calls that succeed and trace at DEBUG, four records each.
        lambda: pridc.resdn_to_fdn("NE=1"),
        lambda: pridc.fdn_to_resdn("NE=1"),
        # A call that fails, with a record for each of two DNs.
        lambda: pridc.fdns_to_devids(["NE", "x"], default=None),
    ],
)
def test_the_first_exception_of_several_is_raised_by_the_call_that_traced(call):
    logger = logging.getLogger("test.pridc.numbering")
    logger.setLevel(logging.DEBUG)
    numbering = Numbering()
    logger.addFilter(numbering)
    try:
        pridc.trace_to_logging(logger, level=logging.DEBUG)
        with pytest.raises(ValueError, match="^record 1$"):
            call()
        assert numbering.seen >= 2
        pridc.trace_off()
        call()  # nothing is left over for the next call
    finally:
        logger.removeFilter(numbering)


def test_an_exception_of_an_unrelated_del_is_not_taken_for_a_callbacks(python):
    output = python(
        """
        import logging, sys
        import productresourceidconvert as pridc
        seen = []
        sys.unraisablehook = lambda unraisable: seen.append(repr(unraisable.exc_value))
        pridc.trace_to_logging(logging.getLogger("test"))  # the package's hook goes first

        class Leaky:
            def __del__(self):
                raise OSError("not the package's")

        Leaky()
        print(pridc.fdn_to_devid("NE=3"), seen)
        """
    )
    assert output == '3 [\'OSError("not the package\\\'s")\']\n'


@pytest.mark.parametrize(
    "handler_waits",
    [
        # The handler tells the parent when it runs and waits there for the
        # SIGINT, which is raised in the handler's code.
        True,
        # A thread of the child sends the SIGINT while the library runs the
        # batches: it is raised as the sink is next entered, before any code
        # of its own.
        False,
    ],
)
def test_ctrl_c_during_a_batch_traced_into_logging_stops_it(handler_waits):
    code = textwrap.dedent(
        f"""
        import logging, os, signal, threading, time
        import productresourceidconvert as pridc

        class Waiting(logging.Handler):
            told = False
            def emit(self, record):
                if not Waiting.told:
                    Waiting.told = True
                    print("in the sink", flush=True)
                    if {handler_waits}:
                        time.sleep(60)
                    else:
                        interrupt = (os.getpid(), signal.SIGINT)
                        threading.Timer(0.2, os.kill, interrupt).start()

        logging.getLogger(pridc.LOGGER_NAME).addHandler(Waiting())
        pridc.trace_to_logging(level=logging.ERROR)
        try:
            while True:
                pridc.fdns_to_devids(["NE"] * 1000, default=None)
        except KeyboardInterrupt:
            print("interrupted", flush=True)
        """
    )
    child = subprocess.Popen(
        [sys.executable, "-c", code], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True
    )
    try:
        assert child.stdout.readline() == "in the sink\n"
        if handler_waits:
            child.send_signal(signal.SIGINT)
        stdout, stderr = child.communicate(timeout=30)
    finally:
        child.kill()
        child.wait()
    assert (child.returncode, stdout) == (0, "interrupted\n"), stderr
    assert "Exception ignored" not in stderr


DAEMONS_TRACING = """
    import logging, threading, time
    import productresourceidconvert as pridc

    logging.getLogger(pridc.LOGGER_NAME).addHandler(logging.NullHandler())
    pridc.trace_to_logging(level=logging.ERROR)

    def convert():
        while True:
            pridc.fdns_to_devids(["NE", "NE=1"], default=None)

    for _ in range(4):
        threading.Thread(target=convert, daemon=True).start()
    time.sleep(0.2)
"""


def test_a_process_exits_cleanly_while_daemon_threads_trace_into_logging():
    for _ in range(5):
        result = run_python(DAEMONS_TRACING, timeout=60)
        assert result.returncode == 0, result.stderr
        assert "Fatal Python error" not in result.stderr


def test_no_sink_is_set_once_the_exit_hook_has_run():
    # An exit hook registered before the package runs after the package's
    # own: the records stay on stderr, and daemon threads trace there.
    result = run_python(
        """
        import atexit, logging, threading

        def late():
            try:
                pridc.trace_to_logging(level=logging.ERROR)
            except RuntimeError:
                print("refused", flush=True)
            def convert():
                while True:
                    pridc.fdns_to_devids(["NE"], default=None)
            for _ in range(4):
                threading.Thread(target=convert, daemon=True).start()
            time.sleep(0.1)

        atexit.register(late)
        import time
        import productresourceidconvert as pridc
        pridc.trace_to_logging(level=logging.ERROR)
        """,
        timeout=60,
    )
    assert (result.returncode, result.stdout) == (0, "refused\n"), result.stderr
    assert " L5 M1 T" in result.stderr
