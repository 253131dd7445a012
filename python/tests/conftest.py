"""What the tests share: the package under test, and a fresh Python process
for the tests that need the converter's once-per-process state new."""

from __future__ import annotations

import os
import subprocess
import sys
import textwrap
from typing import Dict, Optional

import pytest


def run_python(
    code: str, env: Optional[Dict[str, Optional[str]]] = None, timeout: float = 60
) -> subprocess.CompletedProcess:
    """Runs `code` in a new interpreter with this one's environment (and so
    its PRIDC_LIBRARY and PYTHONPATH), plus `env`; None values are removed."""
    environment = dict(os.environ)
    for name, value in (env or {}).items():
        if value is None:
            environment.pop(name, None)
        else:
            environment[name] = value
    return subprocess.run(
        [sys.executable, "-c", textwrap.dedent(code)],
        env=environment,
        capture_output=True,
        text=True,
        timeout=timeout,
    )


@pytest.fixture
def python():
    """run_python, checked: the process must exit 0; returns its stdout."""

    def run(code: str, env: Optional[Dict[str, str]] = None) -> str:
        result = run_python(code, env)
        assert result.returncode == 0, result.stderr
        return result.stdout

    return run
