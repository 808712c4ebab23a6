# SPDX-License-Identifier: MIT
# Shared by the module's tests: the runner, to hold the module's answers against its own.
import os
import re
import subprocess

import pytest


@pytest.fixture
def runner(tmp_path):
    """Plays text as a scenario file in tq4-scenario; returns (status, stdout, stderr) with
    each line's "file:line: " taken off, so they compare with the module's words."""
    program = os.environ["TQ4_SCENARIO"]

    def play(text, name="case.scn"):
        path = tmp_path / name
        path.write_text(text)
        done = subprocess.run([program, str(path)], capture_output=True, text=True, check=False)
        strip = lambda out: re.sub(r"^" + re.escape(str(path)) + r":\d+: ", "", out, flags=re.M)
        return done.returncode, strip(done.stdout), strip(done.stderr)

    return play
