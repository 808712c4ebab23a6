# SPDX-License-Identifier: MIT
"""The running window (tq4sim --listen) driven through its control socket, with the calls of
tq4.Instrument: one step a line, each answered with one line (src/scenario/PROTOCOL.md).

    with tq4.connect("/run/user/1000/tq4.sock") as dut:     # or "unix:PATH", "tcp:127.0.0.1:5555"
        dut.power_on()
        dut.expect("screen ScreenMain", within=10)

The window is paced (60 passes a second) and other clients may act on it too: what a call
reads is the window as it is when the answer is made."""
import os
import socket

from . import _core
from .controls import Controls

# A "fail:" answer carries the texts on the LCD after this, separated by " | ".
_TEXTS_MARK = " | texts on the LCD: "
_LCD_WIDTH = 114
_LCD_HEIGHT = 64


def token_file(port):
    """The file where the simulator listening on this TCP port wrote its token
    (TQ4_TOKEN_FILE names another)."""
    named = os.environ.get("TQ4_TOKEN_FILE")
    if named:
        return named
    runtime = os.environ.get("XDG_RUNTIME_DIR")
    if runtime and os.path.isabs(runtime) and os.path.isdir(runtime) and os.stat(runtime).st_uid == os.geteuid():
        folder = runtime
    else:
        folder = os.path.join(os.path.expanduser("~"), ".config")
    return os.path.join(folder, "tq4sim", f"token-{port}")


def frame_of_rows(rows):
    """The 912 bytes of the frame whose 64 rows "print lcd" shows ('#' lit)."""
    frame = bytearray(_LCD_WIDTH * _LCD_HEIGHT // 8)
    for y, row in enumerate(rows[:_LCD_HEIGHT]):
        for x, pixel in enumerate(row[:_LCD_WIDTH]):
            if pixel == "#":
                frame[(y // 8) * _LCD_WIDTH + x] |= 1 << (y % 8)
    return bytes(frame)


def split_failure(answer):
    """A "fail:" answer's message (without "fail: ") and its texts on the LCD, as listed."""
    text = answer[len("fail: "):] if answer.startswith("fail: ") else answer
    message, mark, listed = text.partition(_TEXTS_MARK)
    return message, (listed.split(" | ") if mark and listed != "(no text)" else [])


class Window(Controls):
    """One connection to a running simulator. where: the socket's path, unix:PATH or
    tcp:HOST:PORT (whose token is read from its file unless given)."""

    def __init__(self, where, timeout=60.0, token=None):
        where = os.fspath(where)
        if where.startswith("tcp:"):
            host, _, port = where[4:].rpartition(":")
            if token is None:
                with open(token_file(port)) as held:
                    token = held.read().strip()
            self._sock = socket.create_connection((host.strip("[]"), int(port)), timeout=timeout)
        else:
            path = where[len("unix:"):] if where.startswith("unix:") else where
            self._sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                self._sock.settimeout(timeout)
                self._sock.connect(path)
            except OSError:
                self._sock.close()
                raise
        self._file = self._sock.makefile("rb")
        self.closed = False
        if token is not None:
            try:
                self.step("auth " + token)
            except Exception:
                self.close()
                raise

    # Life.
    def close(self):
        if not self.closed:
            self.closed = True
            self._file.close()
            self._sock.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    # The protocol.
    def raw(self, step):
        """Sends one step and returns (lines printed, answer line) without raising."""
        self._sock.sendall(step.encode() + b"\n")
        printed = []
        while True:
            line = self._file.readline()
            if not line:
                raise ConnectionError("the simulator closed the connection")
            line = line.decode(errors="replace").rstrip("\n")
            if line == "ok" or line.startswith("fail: ") or line.startswith("error: "):
                return printed, line
            printed.append(line)

    def _failed(self, answers):
        # The frame is read right after the answer; the texts are those the answer carries.
        from . import ExpectationFailed
        frame = frame_of_rows(self.lcd())
        failures = [(split_failure(answer)[0], frame) for answer in answers]
        listings = [split_failure(answer)[1] for answer in answers]
        return ExpectationFailed(failures, listings)

    # Steps.
    def step(self, step):
        """One step of the scenario language; returns the lines it printed."""
        __tracebackhide__ = True
        from . import StepError
        if "\n" in step:
            raise StepError("step() takes one step; run() takes several")
        printed, answer = self.raw(step)
        if answer.startswith("error: "):
            raise StepError(answer[len("error: "):])
        if answer.startswith("fail: "):
            raise self._failed([answer])
        return printed

    def run(self, steps):
        """Several steps (a text of lines) or the lines of a .scn file, one a line; every
        expectation is tried, and the failures are raised together at the end. A step the
        socket refuses (steps of several lines, record) raises StepError at once."""
        __tracebackhide__ = True
        from . import StepError
        if isinstance(steps, os.PathLike) or (isinstance(steps, str) and "\n" not in steps
                                               and steps.endswith(".scn") and os.path.isfile(steps)):
            with open(steps, encoding="utf-8") as scenario:
                steps = scenario.read()
        printed, failed = [], []
        for line in steps.splitlines():
            lines, answer = self.raw(line)
            printed += lines
            if answer.startswith("error: "):
                raise StepError(answer[len("error: "):])
            if answer.startswith("fail: "):
                failed.append(answer)
        if failed:
            raise self._failed(failed)
        return printed

    def power_on(self):
        """ON, and the 80 passes of the splash."""
        __tracebackhide__ = True
        self.step("button on")
        self.step("wait 80")

    def sliders(self, y=None, z=None):
        __tracebackhide__ = True
        if y is not None:
            self.step(f"slider y {int(y)}")
        if z is not None:
            self.step(f"slider z {int(z)}")

    # Reading.
    def __getitem__(self, field):
        from . import StepError
        printed, answer = self.raw("print " + field)
        if answer != "ok":
            raise KeyError(field)
        # "<field> <value> (pump N)"
        value = printed[-1].split()[1]
        try:
            return int(value, 0)
        except ValueError:
            raise StepError(f"{field} is not a number: {printed[-1]}") from None

    def __contains__(self, field):
        from . import FIELDS
        return field in FIELDS

    @property
    def screen(self):
        # "CurrentScreen ScreenMain, ReturnScreen none (pump N)"
        return self.step("print screen")[-1].split()[1].rstrip(",")

    @property
    def return_screen(self):
        return self.step("print screen")[-1].split()[3]

    @property
    def passes(self):
        """The window's passes since it opened, as the answers' "(pump N)" count them."""
        return self["Panel.Pumps"]

    @property
    def frame(self):
        return frame_of_rows(self.lcd())

    def texts(self):
        from . import _texts
        return _texts(self.frame)

    def lcd(self):
        """The LCD's 64 rows of 114 characters, '#' lit and '.' unlit."""
        return self.step("print lcd")[1:]

    def png(self, path=None):
        """The LCD as PNG bytes, or written to path (returned), as tq4.Instrument.png."""
        from . import _png_bytes
        frame = self.frame
        if path is None:
            return _png_bytes(frame)
        try:
            _core.write_png(frame, os.fspath(path))
        except ValueError as error:
            raise OSError(str(error)) from None
        return path


def connect(where, timeout=60.0, token=None):
    """A connection to the simulator listening at where (PATH, unix:PATH or tcp:HOST:PORT)."""
    return Window(where, timeout=timeout, token=token)
