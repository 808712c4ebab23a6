# SPDX-License-Identifier: MIT
"""The TQ-4 G-force meter in Python: a fresh, headless, unpaced instrument played through
the same scenario reader and player as tq4-scenario, so a step means here what it means in
a .scn file.

    with tq4.Instrument() as dut:
        dut.power_on()
        dut.keys("select")
        dut.expect('text "MAIN MENU"', within=2)
        assert dut["GNow"] == 10

tq4.connect(PATH) drives a running window (tq4sim --listen PATH) with the same calls.
"""
import collections
import os
import tempfile

from . import _core
from .controls import Controls

__all__ = ["Instrument", "ExpectationFailed", "StepError", "InstrumentBusy", "Text", "FIELDS", "Window", "connect"]

InstrumentBusy = _core.InstrumentBusy

# Every field a step can read, as tq4-scenario --list fields lists them.
FIELDS = tuple(_core.field_names())

# A text on the LCD as "print text" lists it; str() gives the same words.
class Text(collections.namedtuple("Text", "text font inverse x y")):
    _described = None

    def __str__(self):
        return self._described or f'"{self.text}"'


class StepError(ValueError):
    """A step that cannot be read or played: the test's own mistake, not the instrument's."""


class ExpectationFailed(AssertionError):
    """An expectation that did not hold: the runner's message and the texts on the LCD then.
    .lcd holds the LCD's 64 rows at that moment ('#' lit), .frame its 912 bytes, .png its
    picture, .failures every (message, frame) of the call."""

    def __init__(self, failures, listings=None):
        self.failures = failures
        message, frame = failures[0]
        self.message = message
        self.frame = frame
        # The window's answers carry the texts seen when each failed (listings); else they
        # are read from each frame.
        shown = [_listing(f) for _, f in failures] if listings is None else [_listed(l) for l in listings]
        super().__init__("\n".join(f"{m}\n{t}" for (m, _), t in zip(failures, shown)).rstrip("\n"))

    @property
    def lcd(self):
        return _core.lcd_rows(self.frame)

    @property
    def texts(self):
        return _texts(self.frame)

    @property
    def png(self):
        return _png_bytes(self.frame)


def _texts(frame):
    texts = []
    for text, font, inverse, x, y, described in _core.texts(frame):
        place = Text(text, font, inverse, x, y)
        place._described = described
        texts.append(place)
    return texts


def _listing(frame):
    return _listed([described for *_, described in _core.texts(frame)])


def _listed(described):
    lines = [f"  {text}" for text in described]
    return "texts on the LCD:\n" + ("\n".join(lines) if lines else "  (no text)")


def _png_bytes(frame):
    with tempfile.TemporaryDirectory(prefix="tq4-png-") as folder:
        path = os.path.join(folder, "lcd.png")
        _core.write_png(frame, path)
        with open(path, "rb") as picture:
            return picture.read()


def _quoted(value):
    return value if isinstance(value, str) else str(value)


class Instrument(Controls):
    """A fresh instrument: off, every field as at program start, sliders at 2048. Only one
    can be alive in a process (the instrument's state is one static record); close() it, or
    use it as a context manager, before taking another.

    The calls that play steps hide their frames from pytest's tracebacks
    (__tracebackhide__): a failure points at the test's own line."""

    def __init__(self):
        self._session = _core.Session()

    # Life.
    def close(self):
        self._session.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def __del__(self):
        session = getattr(self, "_session", None)
        if session is not None:
            session.close()

    # Steps.
    def run(self, steps):
        """Plays several steps (a text of lines) or a whole .scn file (a path ending in .scn
        that exists); returns what "print" steps wrote."""
        __tracebackhide__ = True
        if isinstance(steps, os.PathLike) or (isinstance(steps, str) and "\n" not in steps
                                               and steps.endswith(".scn") and os.path.isfile(steps)):
            return self._verdict(self._session.play_file(os.fspath(steps)))
        return self._verdict(self._session.play(steps, "steps", "."))

    def step(self, step):
        """One step of the scenario language, e.g. "key select" or "expect GNow 10"."""
        __tracebackhide__ = True
        if "\n" in step:
            raise StepError("step() takes one step; run() takes several")
        return self._verdict(self._session.play(step, "step", "."))

    def _verdict(self, result):
        __tracebackhide__ = True
        verdict, message, printed, failures = result
        if verdict in ("rejected", "error"):
            raise StepError(message)
        if verdict == "failed":
            raise ExpectationFailed(failures)
        return printed

    def power_on(self):
        """ON, and the 80 passes of the splash: the next step runs in the first run-loop pass."""
        __tracebackhide__ = True
        self.run("button on\nwait 80")

    def sliders(self, y=None, z=None):
        __tracebackhide__ = True
        lines = []
        if y is not None:
            lines.append(f"slider y {int(y)}")
        if z is not None:
            lines.append(f"slider z {int(z)}")
        if lines:
            self.run("\n".join(lines))

    # Reading.
    def __getitem__(self, field):
        return self._session.field(field)

    def __contains__(self, field):
        return field in FIELDS

    @property
    def screen(self):
        return self._session.screen

    @property
    def return_screen(self):
        return self._session.return_screen

    @property
    def passes(self):
        """The pump count: one a pass, from the instrument's start, as "(pump N)" counts."""
        return self._session.passes

    @property
    def on(self):
        return self._session.on

    @property
    def frame(self):
        return self._session.frame()

    def texts(self):
        return _texts(self._session.frame())

    def lcd(self):
        """The LCD's 64 rows of 114 characters, '#' lit and '.' unlit."""
        return _core.lcd_rows(self._session.frame())

    def png(self, path=None):
        """The LCD as the window shows it, as PNG bytes, or written to path (returned)."""
        if path is None:
            return _png_bytes(self._session.frame())
        try:
            _core.write_png(self._session.frame(), os.fspath(path))
        except ValueError as error:
            raise OSError(str(error)) from None
        return path


# The running window through its control socket, with the same calls.
from .window import Window, connect  # noqa: E402
