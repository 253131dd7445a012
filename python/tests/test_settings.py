"""The settings file: read once per process, at the converter's first use, so
each test runs in a fresh interpreter."""

from __future__ import annotations

import pytest

from conftest import run_python

SETTINGS = """<vorn>
  <eam>
    <dn_separator>;</dn_separator>
    <dn_localne>OS=9</dn_localne>
  </eam>
</vorn>
"""


@pytest.fixture
def settings_file(tmp_path):
    path = tmp_path / "settings.xml"
    path.write_text(SETTINGS)
    return path


def test_the_converter_reads_its_parameters_from_the_settings_loaded_first(python, settings_file):
    output = python(
        f"""
        import pathlib
        import productresourceidconvert as pridc
        pridc.load_settings(pathlib.Path({str(settings_file)!r}))
        print(pridc.dn_separator(), pridc.local_nm(), pridc.fdn_to_devid(";NE=4;SH=1"),
              pridc.fdns_to_devids(["NE;x=5", "NE=5;SH=1"], default=None))
        """
    )
    assert output == "; OS=9 4 [None, 5]\n"


@pytest.mark.parametrize(
    "content, reason",
    [
        (None, "settings.xml"),  # no such file
        ("<vorn><eam>", "line 1"),  # malformed: the message has the line and column
    ],
)
def test_an_unusable_file_raises_settings_error_and_the_defaults_stay(
    python, tmp_path, content, reason
):
    path = tmp_path / "settings.xml"
    if content is not None:
        path.write_text(content)
    output = python(
        f"""
        import productresourceidconvert as pridc
        try:
            pridc.load_settings({str(path)!r})
        except pridc.SettingsError as error:
            assert isinstance(error, OSError)
            print(error)
        print(pridc.dn_separator(), pridc.local_nm())
        """
    )
    message, parameters = output.splitlines()
    assert str(path) in message and reason in message
    assert parameters == ", OS=1"


def test_settings_after_the_first_conversion_are_refused_not_ignored(python, settings_file):
    output = python(
        f"""
        import productresourceidconvert as pridc
        pridc.devids_to_fdns([42])
        try:
            pridc.load_settings({str(settings_file)!r})
        except RuntimeError as error:
            print("refused")
        print(pridc.dn_separator())
        """
    )
    assert output == "refused\n,\n"


def test_a_path_with_a_nul_is_refused_before_it_is_cut_short(settings_file):
    result = run_python(
        f"""
        import productresourceidconvert as pridc
        pridc.load_settings({str(settings_file) + chr(0) + "x"!r})
        """
    )
    assert "ValueError" in result.stderr


@pytest.fixture
def deep_folder(tmp_path):
    """A folder whose path takes more than 720 bytes: the messages that name
    a file in it are longer than the package's first message buffer."""
    folder = tmp_path.joinpath("文" * 80, "字" * 80, "漢" * 80)
    folder.mkdir(parents=True)
    return folder


def test_a_long_reason_arrives_whole(python, deep_folder):
    (deep_folder / "malformed.xml").write_text("<vorn><eam>")
    output = python(
        f"""
        import productresourceidconvert as pridc
        for name in ("missing.xml", "malformed.xml"):
            try:
                pridc.load_settings({str(deep_folder)!r} + "/" + name)
            except pridc.SettingsError as error:
                print(len(str(error).encode()), error)
        """
    )
    missing, malformed = (line.split(" ", 1) for line in output.splitlines())
    assert int(missing[0]) > 1024 and missing[1].endswith("missing.xml': No such file or directory")
    # The reason after the place: the XML is cut short inside an element.
    reason = malformed[1].rsplit("column 12: ", 1)[1]
    assert int(malformed[0]) > 1024 and "eam" in reason


def test_a_parameter_longer_than_the_first_buffer_is_read_whole(python, tmp_path):
    local_nm = "OS=" + "9" * 297  # 300 bytes; the first buffer holds 255
    separator = ";" * 100  # the first buffer holds 63
    path = tmp_path / "settings.xml"
    path.write_text(
        f"<vorn><eam><dn_separator>{separator}</dn_separator>"
        f"<dn_localne>{local_nm}</dn_localne></eam></vorn>"
    )
    output = python(
        f"""
        import productresourceidconvert as pridc
        pridc.load_settings({str(path)!r})
        print(pridc.local_nm(), pridc.dn_separator())
        """
    )
    assert output == f"{local_nm} {separator}\n"


# --- use_settings: the caller's own settings, through the C surface's lookup ---


def test_a_mapping_gives_the_values_and_a_key_it_lacks_keeps_the_default(python):
    output = python(
        """
        import productresourceidconvert as pridc
        pridc.use_settings({"/vorn/eam/dn_separator": ";", "/vorn/other": "x"})
        print(pridc.dn_separator(), pridc.local_nm(), pridc.fdn_to_devid("NE=4;SH=1"))
        """
    )
    assert output == "; OS=1 4\n"


def test_a_callable_is_asked_each_key_once_in_order_and_values_come_through_whole(python):
    output = python(
        """
        import productresourceidconvert as pridc
        asked = []
        long_separator = "|" * 5000
        def settings(key):
            asked.append(key)
            return {"/vorn/eam/dn_separator": long_separator,
                    "/vorn/eam/dn_localne": b"OS=\\xff"}.get(key)
        pridc.use_settings(settings)
        print(pridc.dn_separator() == long_separator, ascii(pridc.local_nm()))
        print(pridc.fdns_to_devids(["NE=7" + long_separator + "SH=1"]), asked)
        """
    )
    assert output == (
        "True 'OS=\\udcff'\n"
        "[7] ['/vorn/eam/dn_separator', '/vorn/eam/dn_localne']\n"
    )


def test_what_the_callable_raises_is_raised_by_the_first_use_and_the_next_asks_again(python):
    output = python(
        """
        import productresourceidconvert as pridc
        calls = []
        class Unavailable(Exception):
            pass
        def settings(key):
            calls.append(key)
            if len(calls) == 1:
                raise Unavailable("settings server down")
            if len(calls) == 2:
                return 42
            return None
        pridc.use_settings(settings)
        for attempt in range(2):
            try:
                pridc.devid_to_fdn(1)
            except Exception as error:
                print(type(error).__name__, error)
        print(pridc.fdn_to_devid("NE=3"), pridc.dn_separator(), len(calls))
        """
    )
    assert output == (
        "Unavailable settings server down\n"
        "TypeError the value of '/vorn/eam/dn_separator' is str or bytes, not int\n"
        "3 , 4\n"
    )


def test_a_function_that_uses_the_package_gets_runtime_error_rather_than_waiting(python):
    output = python(
        """
        import productresourceidconvert as pridc
        def settings(key):
            return pridc.devid_to_fdn(0x3F8000) if key == "/vorn/eam/dn_localne" else None
        pridc.use_settings(settings)
        for attempt in range(2):
            try:
                pridc.local_nm()
            except RuntimeError as error:
                print(type(error).__name__, "(status -11)" in str(error))
        """
    )
    assert output == "RuntimeError True\nRuntimeError True\n"


def test_each_thread_gets_the_exception_of_its_own_attempt(python):
    output = python(
        """
        import threading
        import productresourceidconvert as pridc
        def settings(key):
            raise LookupError(threading.current_thread().name)
        pridc.use_settings(settings)
        seen = {}
        def work():
            try:
                pridc.fdns_to_devids(["NE=1"])
            except LookupError as error:
                seen[threading.current_thread().name] = str(error)
        threads = [threading.Thread(target=work, name=f"t{i}") for i in range(4)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        print(all(name == text for name, text in seen.items()), len(seen))
        """
    )
    assert output == "True 4\n"


@pytest.mark.parametrize(
    "before, settings, error",
    [
        ("pridc.devid_to_fdn(1)", "{}", "RuntimeError: use_settings() comes too late"),
        ("pridc.use_settings({})", "{}", "RuntimeError: use_settings() was called before"),
        ("", "[('/vorn/eam/dn_separator', ';')]", "TypeError: use_settings() takes a mapping"),
    ],
)
def test_use_settings_too_late_twice_or_of_a_wrong_type_is_refused(before, settings, error):
    result = run_python(
        f"""
        import productresourceidconvert as pridc
        {before}
        pridc.use_settings({settings})
        """
    )
    assert error in result.stderr


def test_values_of_every_bytes_like_form_come_through_whole_nul_and_all(python):
    output = python(
        """
        import productresourceidconvert as pridc
        pridc.use_settings({
            "/vorn/eam/dn_separator": memoryview(b";x|")[::2],  # not contiguous
            "/vorn/eam/dn_localne": "OS=1\\0x",
        })
        print(ascii(pridc.dn_separator()), ascii(pridc.local_nm()))
        """
    )
    assert output == "';|' 'OS=1\\x00x'\n"


def test_a_second_import_of_the_package_shares_the_process_s_converter(python, settings_file):
    output = python(
        f"""
        import logging, sys
        import productresourceidconvert as first
        print(first.devid_to_fdn(42))
        for name in [name for name in sys.modules if name.startswith(first.__name__)]:
            del sys.modules[name]
        import productresourceidconvert as second
        print(second is not first, second.devid_to_fdn(7), second.fdn_to_devid("NE=7"))
        # Too late for settings, whichever import asks.
        try:
            second.load_settings({str(settings_file)!r})
        except RuntimeError as error:
            print("too late")

        class Raising(logging.Filter):
            def filter(self, record):
                raise LookupError("from the second import's handler")

        logger = logging.getLogger("test")
        logger.addFilter(Raising())
        second.trace_to_logging(logger)
        # Raised by the call that traced, whichever import made it, and once.
        try:
            first.fdn_to_devid("NE")
        except LookupError as error:
            print(error)
        logger.removeFilter(logger.filters[0])

        # A handler of one import's records that calls the other is refused,
        # as one that calls its own, rather than wait for the trace lock.
        class Calling(logging.Handler):
            refused = 0

            def emit(self, record):
                try:
                    first.fdn_to_devid("NE")
                except RuntimeError:
                    Calling.refused += 1

        logger.addHandler(Calling())
        try:
            second.fdn_to_devid("NE")
        except second.ConversionError:
            print("refused", Calling.refused > 0)
        second.trace_off()
        print(second.devid_to_fdn(3), first.devid_to_fdn(3), second.dn_separator())
        """
    )
    assert output == (
        "NE=42\nTrue NE=7 7\ntoo late\nfrom the second import's handler\nrefused True\n"
        "NE=3 NE=3 ,\n"
    )
