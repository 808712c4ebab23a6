# SPDX-License-Identifier: MIT
"""The pytest plugin of tq4, loaded through its pytest11 entry point: the fixtures tq4 (a
fresh instrument per test) and tq4_on (the same after power-on and the splash), and, for a
failed test, a report section with the screen, the texts on the LCD and a PNG of it."""
import os
import re

import pytest

# The fixture takes the name tq4: the package goes by another here.
import tq4 as tq4_module


def pytest_addoption(parser):
    group = parser.getgroup("tq4", "the TQ-4 instrument")
    group.addoption("--tq4-artifacts", metavar="DIR", default=None,
                    help="where a failed test's LCD pictures go (default: pytest's temporary folder)")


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


# The real window over its control socket would be a third fixture here; the instrument in
# this process serves every test that needs no window.


def _artifacts_dir(config):
    given = config.getoption("tq4_artifacts")
    if given:
        return given
    return str(config._tmp_path_factory.getbasetemp() / "tq4-artifacts")


def _instrument_of(item):
    for value in getattr(item, "funcargs", {}).values():
        if isinstance(value, tq4_module.Instrument):
            return value
    return None


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    if report.when != "call" or not report.failed:
        return
    failure = call.excinfo.value if call.excinfo else None
    if isinstance(failure, tq4_module.ExpectationFailed):
        frame, texts = failure.frame, failure.texts
    else:
        dut = _instrument_of(item)
        if dut is None or dut._session.closed:
            return
        frame, texts = dut.frame, dut.texts()
    dut = _instrument_of(item)
    screen = dut.screen if dut is not None and not dut._session.closed else "unknown"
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
