# SPDX-License-Identifier: MIT
"""The instrument's controls as steps: what tq4.Instrument and tq4.Window (the socket) both
offer, written once over the step() each of them has."""

from . import _core


class Controls:
    """Mixed into a class with step(text), which plays one scenario step."""

    def power_off(self):
        __tracebackhide__ = True
        self.step("button off")

    def keys(self, *keys):
        """Each key in turn with a pass to handle it: keys("select", "cw*2")."""
        __tracebackhide__ = True
        self.step("keys " + " ".join(keys))

    def key(self, key):
        """One key, handled by the next pass."""
        __tracebackhide__ = True
        self.step("key " + key)

    def preset(self, caption):
        __tracebackhide__ = True
        self.step("preset " + caption)

    def g(self, g):
        """Sets the sliders so that the instrument reads g under the default calibration
        (beyond 5.12 g the Y slider supplies the rest); the reading follows in passes."""
        __tracebackhide__ = True
        y, z = _core.slider_counts_for_g(float(g))
        self.sliders(y=y, z=z)

    def wait(self, passes):
        __tracebackhide__ = True
        self.step(f"wait {int(passes)}")

    def tick(self, box, ticked=True):
        """tick("calibrate", True), tick("keyfast", False)."""
        __tracebackhide__ = True
        self.step(f"tick {box} {'on' if ticked else 'off'}")

    def expect(self, expectation, within=None):
        """Any expect form of the language without its "expect": 'screen ScreenMain',
        'GNow >= 10', 'text "MAIN MENU"'. within=N lets up to N passes go by until it holds."""
        __tracebackhide__ = True
        step = "expect " + expectation
        if within is not None:
            step += f" within {int(within)}"
        self.step(step)
