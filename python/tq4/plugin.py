# SPDX-License-Identifier: MIT
"""The pytest plugin of tq4, loaded through its pytest11 entry point: the fixtures tq4 (a
fresh instrument per test), tq4_on (the same after power-on and the splash) and tq4_window
(the real window, tq4sim --listen, per test), and, for a failed test, a report section with
the screen, the texts on the LCD and a PNG of it (and the window's log)."""
import ctypes
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

import pytest

# The fixture takes the name tq4: the package goes by another here.
import tq4 as tq4_module


def pytest_addoption(parser):
    group = parser.getgroup("tq4", "the TQ-4 instrument")
    group.addoption("--tq4-artifacts", metavar="DIR", default=None,
                    help="where a failed test's LCD pictures go (default: pytest's temporary folder)")
    group.addoption("--tq4-sim", metavar="PATH", default=None,
                    help="the simulator tq4_window starts (default: the one beside the module in its "
                         "build tree, else tq4sim on PATH)")
    group.addoption("--tq4-display", metavar="DISPLAY", default=None,
                    help="shows tq4_window's windows on this X display (default: none, offscreen)")


@pytest.fixture
def tq4(request):
    """A fresh instrument, off, headless and unpaced; closed after the test."""
    with tq4_module.Instrument() as dut:
        yield dut


@pytest.fixture
def tq4_on(tq4):
    """A fresh instrument after ON and the 80 passes of the splash: the main screen runs."""
    tq4.power_on()
    return tq4


# How long the window may take to open and answer, and to end once told.
WINDOW_START_SECONDS = 60
WINDOW_STOP_SECONDS = 30
PR_SET_PDEATHSIG = 1
# The longest path a Unix socket's address holds (sun_path, less its NUL).
SOCKET_PATH_MAX = 107


def _short_folder():
    runtime = os.environ.get("XDG_RUNTIME_DIR")
    return runtime if runtime and os.path.isdir(runtime) else None


def _simulator(config):
    given = config.getoption("tq4_sim")
    if given:
        return given
    # In the build tree the module lies in <build>/python/tq4 and the simulator in <build>.
    beside = os.path.join(os.path.dirname(os.path.abspath(tq4_module.__file__)), "..", "..", "tq4sim")
    if os.path.isfile(beside) and os.access(beside, os.X_OK):
        return os.path.normpath(beside)
    found = shutil.which("tq4sim")
    if found is None:
        pytest.fail("tq4_window: no tq4sim beside the module nor on PATH; give --tq4-sim PATH", pytrace=False)
    return found


def _end_with_parent(parent):
    """In the child before it runs the simulator: SIGTERM to it when its parent ends, however
    it ends (kill -9 too). The signal follows the thread that started the child: pytest's main
    thread, which lives as long as the run."""
    def arm():
        libc = ctypes.CDLL(None, use_errno=True)
        if libc.prctl(PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0) != 0:
            os._exit(127)
        # The parent ended before the signal was armed: nobody would send it.
        if os.getppid() != parent:
            os._exit(127)
    return arm


class _RunningWindow:
    """A tq4sim whose steps use folder, its log in folder/tq4sim.log, its socket there too
    unless the path is too long for a socket: then in a short folder of its own."""

    def __init__(self, program, folder, display):
        self.socket = os.path.join(folder, "tq4.sock")
        self.own_folder = None
        if len(os.fsencode(self.socket)) > SOCKET_PATH_MAX:
            self.own_folder = tempfile.mkdtemp(prefix="tq4-window-", dir=_short_folder())
            self.socket = os.path.join(self.own_folder, "tq4.sock")
        self.log_path = os.path.join(folder, "tq4sim.log")
        env = dict(os.environ)
        if display:
            env["DISPLAY"] = display
            env.pop("QT_QPA_PLATFORM", None)
        else:
            env["QT_QPA_PLATFORM"] = "offscreen"
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen(
                [program, "--listen", "unix:" + self.socket, "--listen-folder", folder], cwd=folder, env=env,
                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                preexec_fn=_end_with_parent(os.getpid()))

    def log(self):
        try:
            with open(self.log_path, errors="replace") as log:
                return log.read()
        except OSError:
            return ""

    def connect(self):
        deadline = time.monotonic() + WINDOW_START_SECONDS
        while True:
            if self.process.poll() is not None:
                pytest.fail(f"tq4_window: tq4sim ended with status {self.process.returncode} before it "
                            f"answered:\n{self.log()}", pytrace=False)
            try:
                window = tq4_module.connect(self.socket, timeout=WINDOW_START_SECONDS)
                if window.raw("")[1] == "ok":
                    return window
                window.close()
            except OSError:
                pass
            if time.monotonic() > deadline:
                self.stop()
                pytest.fail(f"tq4_window: tq4sim did not answer on {self.socket}:\n{self.log()}", pytrace=False)
            time.sleep(0.05)

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=WINDOW_STOP_SECONDS)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.own_folder is not None:
            shutil.rmtree(self.own_folder, ignore_errors=True)
            self.own_folder = None


@pytest.fixture
def tq4_window(request, tmp_path):
    """The real window, tq4sim --listen on a socket of the test's own, offscreen (unless
    --tq4-display), off and paced, with the calls of tq4; ended after the test. A failed
    test's report carries its log."""
    running = _RunningWindow(_simulator(request.config), str(tmp_path), request.config.getoption("tq4_display"))
    try:
        window = running.connect()
        window.pid = running.process.pid
        window._running = running
        try:
            yield window
        finally:
            window.close()
    finally:
        running.stop()


def _artifacts_dir(config):
    given = config.getoption("tq4_artifacts")
    if given:
        return given
    return str(config._tmp_path_factory.getbasetemp() / "tq4-artifacts")


def _instrument_of(item):
    for value in getattr(item, "funcargs", {}).values():
        if isinstance(value, (tq4_module.Instrument, tq4_module.Window)):
            return value
    return None


def _closed(dut):
    return dut.closed if isinstance(dut, tq4_module.Window) else dut._session.closed


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    if report.when != "call" or not report.failed:
        return
    failure = call.excinfo.value if call.excinfo else None
    dut = _instrument_of(item)
    if isinstance(dut, tq4_module.Window):
        report.sections.append(("tq4sim log", dut._running.log() or "(empty)"))
    try:
        if isinstance(failure, tq4_module.ExpectationFailed):
            frame, texts = failure.frame, failure.texts
        else:
            if dut is None or _closed(dut):
                return
            frame, texts = dut.frame, dut.texts()
        screen = dut.screen if dut is not None and not _closed(dut) else "unknown"
    except (OSError, tq4_module.StepError):
        return  # the window has gone: its log tells why
    folder = _artifacts_dir(item.config)
    os.makedirs(folder, exist_ok=True)
    stem = re.sub(r"[^A-Za-z0-9_.-]+", "_", item.nodeid).strip("_")
    path = os.path.join(folder, stem + ".png")
    tq4_module._core.write_png(frame, path)
    listing = "\n".join("  " + str(text) for text in texts) or "  (no text)"
    report.sections.append(("tq4", f"screen: {screen}\ntexts on the LCD:\n{listing}\nLCD picture: {path}"))
    item.user_properties.append(("tq4.screen", screen))
    item.user_properties.append(("tq4.texts", "\n".join(str(text) for text in texts)))
    item.user_properties.append(("tq4.png", path))
