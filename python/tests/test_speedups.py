"""The compiled accelerator of devid_to_fdn and devid_to_resdn: in use where
it was built, and giving what the Python functions give, results and
exceptions, in every state of the package."""

from __future__ import annotations

import concurrent.futures
import enum
import inspect
import json
import os
import pickle

import pytest

import productresourceidconvert as pridc
from productresourceidconvert import _convert
from conftest import run_python

BUILT = os.environ.get("PRIDC_SPEEDUPS")
needs_accelerator = pytest.mark.skipif(not BUILT, reason="the accelerator was not built")

PUBLIC_AND_FALLBACK = [
    (pridc.devid_to_fdn, _convert.devid_to_fdn),
    (pridc.devid_to_resdn, _convert.devid_to_resdn),
]


@needs_accelerator
def test_the_accelerator_is_in_use_and_looks_like_the_python_functions():
    pridc.devid_to_fdn(0)  # the converter made: from here on the C path
    for public, fallback in PUBLIC_AND_FALLBACK:
        assert inspect.isbuiltin(public), public
        assert public.__self__.fast_path()
        assert public.__name__ == fallback.__name__
        assert str(inspect.signature(public)) == "(device_id)"
        assert inspect.getdoc(public) == inspect.getdoc(fallback)


class Port(enum.IntEnum):
    SHELF = 42


def outcome(call):
    try:
        return call()
    except Exception as error:  # the exception's type and message are compared
        return type(error), str(error)


@pytest.mark.parametrize(
    "args, kwargs",
    [
        ((0,), {}),
        ((0x3E0000,), {}),
        ((2**31,), {}),
        ((2**32 - 1,), {}),
        ((True,), {}),
        ((Port.SHELF,), {}),
        ((-1,), {}),
        ((2**32,), {}),
        ((2**64,), {}),
        ((-(2**64) + 42,), {}),
        ((42.0,), {}),
        (("42",), {}),
        ((), {"device_id": 42}),
        ((), {"device_id": -1}),
        ((), {"id": 42}),
        ((), {}),
        ((1, 2), {}),
    ],
)
@needs_accelerator
def test_the_c_path_and_the_fallback_give_the_same_results_and_exceptions(args, kwargs):
    pridc.devid_to_fdn(0)
    for public, fallback in PUBLIC_AND_FALLBACK:
        assert outcome(lambda: public(*args, **kwargs)) == outcome(
            lambda: fallback(*args, **kwargs)
        )


@pytest.mark.parametrize("public", [pridc.devid_to_fdn, pridc.devid_to_resdn])
def test_the_public_functions_pickle_by_name_with_or_without_the_accelerator(public):
    # A process pool hands a function to its workers this way.
    assert pickle.loads(pickle.dumps(public)) is public


@needs_accelerator
def test_threads_converting_at_once_each_get_their_own_dns():
    pridc.devid_to_fdn(0)
    ids = [[thread * 2**28 + i * 4099 for i in range(5000)] for thread in range(8)]
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        got = list(pool.map(lambda chunk: [pridc.devid_to_fdn(i) for i in chunk], ids))
    assert got == [[_convert.devid_to_fdn(i) for i in chunk] for chunk in ids]


# The same calls in the states that only a fresh process has: before the
# first use, a first use that fails, the trace sink into logging set, and a
# logging handler that calls the package. step() records what a call gave
# and whether the C path was open after it ("-" without the accelerator).
STATES = {
    "before and after the first use": """
        step(lambda: pridc.devid_to_fdn(True))
        step(lambda: pridc.devid_to_fdn(-1))
        step(lambda: pridc.devid_to_fdn(42))
        step(lambda: pridc.devid_to_resdn(2**32 - 1))
        """,
    "a first use that fails": """
        def refuse(key):
            raise LookupError(f"no settings for {key}")

        pridc.use_settings(refuse)
        step(lambda: pridc.devid_to_fdn(42))
        step(lambda: pridc.devid_to_resdn(42))
        """,
    "the trace sink into logging": """
        step(lambda: pridc.devid_to_fdn(1))
        pridc.trace_to_logging(level=logging.ERROR)
        step(lambda: pridc.devid_to_fdn(42))
        step(lambda: pridc.devid_to_fdn(device_id=2**32))
        pridc.trace_to_stderr()
        step(lambda: pridc.devid_to_resdn(42))
        """,
    "a logging handler that calls the package": """
        class Reentrant(logging.Handler):
            def emit(self, record):
                step(lambda: pridc.devid_to_fdn(7))
                step(lambda: pridc.devid_to_resdn(7))

        logging.getLogger(pridc.LOGGER_NAME).addHandler(Reentrant())
        pridc.trace_to_logging(level=logging.ERROR)
        pridc.fdns_to_devids(["NE"], default=None)
        step(lambda: pridc.devid_to_fdn(8))
        """,
}

# The C path is open once a call has made the converter, while no sink is set.
OPEN_AFTER = {
    "before and after the first use": [False, False, True, True],
    "a first use that fails": [False, False],
    "the trace sink into logging": [True, False, False, True],
    "a logging handler that calls the package": [False, False, False, False, False],
}

SCRIPT = """
import json, logging
import productresourceidconvert as pridc

results, open_paths = [], []

def step(call):
    try:
        results.append(repr(call()))
    except Exception as error:
        results.append(f"{type(error).__name__}: {error}")
    function = pridc.devid_to_fdn
    open_paths.append(function.__self__.fast_path() if hasattr(function, "__self__") else "-")

"""


def run_state(body: str, speedups: str) -> dict:
    report = 'print(json.dumps({"results": results, "open": open_paths}))'
    code = f"{SCRIPT}{inspect.cleandoc(body)}\n{report}\n"
    result = run_python(code, env={"PRIDC_SPEEDUPS": speedups}, timeout=30)
    assert result.returncode == 0, result.stderr
    return json.loads(result.stdout)


@needs_accelerator
@pytest.mark.parametrize("state", sorted(STATES))
def test_the_c_path_opens_only_on_a_made_converter_and_gives_what_ctypes_gives(state):
    accelerated = run_state(STATES[state], BUILT)
    fallback = run_state(STATES[state], "")
    assert accelerated["results"] == fallback["results"]
    assert accelerated["open"] == OPEN_AFTER[state]
    assert set(fallback["open"]) == {"-"}


@pytest.mark.parametrize(
    "content, said",
    [
        (b"not a shared object", "the accelerator does not load"),
        (None, "the accelerator does not load"),  # the file named is missing
        ("unset", "no accelerator is installed beside the package"),
    ],
)
def test_an_accelerator_that_does_not_load_leaves_the_ctypes_path(tmp_path, content, said):
    # PRIDC_SPEEDUPS unset: beside the modules of the source tree, where the
    # build puts none.
    module = tmp_path / "_speedups.abi3.so"
    if isinstance(content, bytes):
        module.write_bytes(content)
    # The package's own record on the trace logger carries the trace
    # records' attributes, so that a format written for those formats it.
    result = run_python(
        """
        import inspect, logging
        logging.basicConfig(level=logging.DEBUG,
                            format="%(trace_thread)s M%(trace_module)s %(name)s %(levelname)s %(message)s")
        import productresourceidconvert as pridc
        print(inspect.isbuiltin(pridc.devid_to_fdn), pridc.devid_to_fdn(42))
        """,
        env={"PRIDC_SPEEDUPS": None if content == "unset" else str(module)},
    )
    assert (result.returncode, result.stdout) == (0, "False NE=42\n"), result.stderr
    assert "Logging error" not in result.stderr, result.stderr
    assert f" M0 productresourceidconvert DEBUG {said}" in result.stderr, result.stderr
    assert "single conversions go through ctypes" in result.stderr
