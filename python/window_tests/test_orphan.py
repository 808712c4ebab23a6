# SPDX-License-Identifier: MIT
# No simulator outlives pytest: a suite holding tq4_window is killed with SIGKILL while its
# test sleeps, and the window it started ends too.
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SUITE = '''
import os
import time

def test_sleeps(tq4_window):
    with open(os.environ["TQ4_PID_FILE"] + ".part", "w") as held:
        held.write(str(tq4_window.pid))
    os.rename(os.environ["TQ4_PID_FILE"] + ".part", os.environ["TQ4_PID_FILE"])
    time.sleep(600)
'''


def alive(pid):
    """Running, not a zombie waiting for a parent that is gone."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


def test_no_simulator_is_left_after_kill_9_of_pytest(tmp_path):
    (tmp_path / "test_sleeper.py").write_text(SUITE)
    pid_file = tmp_path / "tq4sim.pid"
    # The killed run cannot tidy up: its temporary folder (short, for the socket's path) is
    # removed here.
    temporary = tempfile.mkdtemp(prefix="tq4-orphan-")
    pytest_run = subprocess.Popen([sys.executable, "-m", "pytest", "-p", "no:cacheprovider", "-q",
                                   "--basetemp", os.path.join(temporary, "t")], cwd=tmp_path,
                                  env=dict(os.environ, TQ4_PID_FILE=str(pid_file)),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    simulator = None
    try:
        deadline = time.monotonic() + 120
        while not pid_file.exists():
            assert pytest_run.poll() is None, "the suite ended before its test slept"
            assert time.monotonic() < deadline, "the suite's window did not start"
            time.sleep(0.1)
        simulator = int(pid_file.read_text())
        with open(f"/proc/{simulator}/cmdline", "rb") as cmdline:
            assert b"tq4sim" in cmdline.read().split(b"\0")[0]
        pytest_run.send_signal(signal.SIGKILL)
        pytest_run.wait()
        deadline = time.monotonic() + 60
        while alive(simulator) and time.monotonic() < deadline:
            time.sleep(0.1)
        assert not alive(simulator), f"tq4sim {simulator} outlived the pytest that started it"
    finally:
        if pytest_run.poll() is None:
            pytest_run.kill()
            pytest_run.wait()
        if simulator is not None and alive(simulator):
            os.kill(simulator, signal.SIGKILL)
        shutil.rmtree(temporary, ignore_errors=True)
