"""The package's exceptions behave as Python's own: they survive pickle and
copy (and so a process pool), the settings errors are OSErrors with errno
and filename and the subclass of their errno, and tracebacks name the
public module."""

from __future__ import annotations

import copy
import errno
import os
import pathlib
import pickle
import traceback
from concurrent.futures import ProcessPoolExecutor

import pytest

import productresourceidconvert as pridc


def convert_in_worker(dn: str) -> int:
    return pridc.fdn_to_devid(dn)


@pytest.mark.parametrize(
    "round_trip",
    [
        lambda error: pickle.loads(pickle.dumps(error)),
        copy.copy,
        copy.deepcopy,
    ],
    ids=["pickle", "copy", "deepcopy"],
)
@pytest.mark.parametrize("index", [None, 3])
def test_a_conversion_error_comes_back_as_it_was(round_trip, index):
    error = pridc.ConversionError("NE", index)
    error.custom = "kept"
    again = round_trip(error)
    assert type(again) is pridc.ConversionError
    assert (again.value, again.index, str(again)) == (error.value, error.index, str(error))
    assert again.custom == "kept"


def test_a_process_pool_worker_reports_the_value_that_failed():
    with ProcessPoolExecutor(max_workers=1) as pool:
        with pytest.raises(pridc.ConversionError) as caught:
            pool.submit(convert_in_worker, "NE").result()
    assert str(caught.value) == "'NE' does not convert"
    assert caught.value.value == "NE"


@pytest.mark.parametrize(
    "error",
    [
        pridc.ConversionError("NE"),
        pridc.SettingsError(errno.EINVAL, "settings file 'x', line 1: bad", "x"),
        pridc.SettingsError(errno.ENOENT, "cannot read settings file 'x'", "x"),
        pridc.LibraryNotFoundError([("here", "no such file")]),
    ],
    ids=lambda error: type(error).__name__,
)
def test_tracebacks_name_the_public_module(error):
    text = "".join(traceback.format_exception_only(type(error), error))
    assert text.startswith(f"productresourceidconvert.{type(error).__name__}: ")
    assert getattr(pridc, type(error).__name__) is type(error)


# What each unusable path is, as Python's own OSErrors say it: a path under
# tmp_path, its errno, and the built-in subclass the error is too.
SETTINGS_CASES = [
    ("no_such_folder/file", errno.ENOENT, FileNotFoundError),
    ("folder", errno.EISDIR, IsADirectoryError),
    ("file/file", errno.ENOTDIR, NotADirectoryError),
    ("malformed", errno.EINVAL, OSError),
]


@pytest.mark.parametrize("relative, code, builtin", SETTINGS_CASES)
@pytest.mark.parametrize("function", ["load_settings", "trace_to_file"])
def test_a_settings_error_is_the_oserror_of_its_cause(
    python, tmp_path, relative, code, builtin, function
):
    if function == "trace_to_file" and relative == "malformed":
        pytest.skip("a trace file's content is never read")
    (tmp_path / "malformed").write_text("<vorn><eam>")
    (tmp_path / "folder").mkdir()
    (tmp_path / "file").write_text("")
    path = tmp_path / relative
    output = python(
        f"""
        import pathlib, pickle
        import productresourceidconvert as pridc
        try:
            pridc.{function}(pathlib.Path({str(path)!r}))
        except pridc.SettingsError as error:
            for e in (error, pickle.loads(pickle.dumps(error))):
                print(type(e).__name__, isinstance(e, {builtin.__name__}), e.errno, e.filename)
                print(e)
        """
    )
    lines = output.splitlines()
    assert len(lines) == 4 and lines[:2] == lines[2:], output
    kind, is_builtin, number, filename = lines[0].split(" ")
    assert (is_builtin, int(number), filename) == ("True", code, str(path))
    assert kind.startswith("Settings") and kind.endswith("Error")
    assert str(path) in lines[1]


@pytest.mark.parametrize(
    "args, kind, number, text",
    [
        # As OSError(errno, strerror) is made: the subclass of its errno.
        ((errno.ENOENT, "gone"), pridc.SettingsFileNotFoundError, errno.ENOENT, "gone"),
        ((errno.EINVAL, "bad", "f.xml"), pridc.SettingsError, errno.EINVAL, "bad"),
        (("a message alone",), pridc.SettingsError, None, "a message alone"),
    ],
)
def test_a_settings_error_is_made_as_an_oserror_is(args, kind, number, text):
    error = pridc.SettingsError(*args)
    for made in (error, pickle.loads(pickle.dumps(error))):
        assert type(made) is kind and made.errno == number and str(made) == text
        python_own = OSError(*args)
        assert (made.args, made.filename) == (python_own.args, python_own.filename)


@pytest.mark.parametrize("as_given", [pathlib.Path, str, os.fsencode])
def test_the_filename_of_a_settings_error_is_the_path_as_os_functions_give_it(tmp_path, as_given):
    path = as_given(tmp_path / "no-such-folder" / "trace.log")
    with pytest.raises(pridc.SettingsFileNotFoundError) as caught:
        pridc.trace_to_file(path)
    # os.fspath of it: a str for a PathLike, bytes for bytes, as os.stat's.
    assert caught.value.filename == os.fspath(path)
    assert type(caught.value.filename) is type(os.fspath(path))


@pytest.mark.parametrize("length", [1023, 1024, 1025])
def test_a_message_about_the_first_buffer_size_arrives_whole(tmp_path, length):
    # The package's first buffer holds 1023 bytes and the NUL.
    folder = f"{tmp_path}/no-such-folder/"
    start, end = f"cannot open trace file '{folder}", "': No such file or directory"
    fill = length - len(start) - len(end)
    name = ("x" * 200 + "/") * (fill // 201) + "y" * (fill % 201)  # no name above 255 bytes
    with pytest.raises(pridc.SettingsError) as caught:
        pridc.trace_to_file(folder + name)
    assert str(caught.value) == start + name + end
    assert len(str(caught.value)) == length
