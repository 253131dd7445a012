"""The converter's trace records: into logging, to a file, to stderr."""

from __future__ import annotations

import logging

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
