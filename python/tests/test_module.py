# SPDX-License-Identifier: MIT
# The module tq4 against the runner: the same steps, given one call at a time, leave the same
# fields, frames and pump counts as one scenario file played by tq4-scenario; failures and
# malformed steps are told apart with the runner's own words.
import re
import struct

import pytest

import tq4

# Each case: steps that the module is given one call at a time. Their timing must be the
# runner's: steps between two waits share a pump, OFF lets the instrument react.
SESSIONS = {
    "off": ["slider z 1648", "tick keyfast on"],
    "splash": ["button on", "wait 40"],
    "main": ["button on", "wait 80", "slider z 8", "wait 12"],
    "same pump": ["button on", "wait 80", "key select", "key cw", "wait 1"],
    "keys": ["button on", "wait 80", "keys select cw*2", "keys select", "wait 1"],
    "off and on": ["button on", "wait 90", "button off", "preset 1G", "button on", "wait 85"],
    "nested": ["button on", "wait 20", "button on", "wait 100"],
    "repeat": ["button on", "wait 80", "repeat 3\nslider z 8\nwait 20\nslider z 2048\nwait 20\nend"],
    "calibrate": ["tick calibrate on", "button on", "wait 80", "keys select ccw select", "wait 2"],
}

READINGS = "print lcd\nprint text\nprint screen\n" + "\n".join(f"print {field}" for field in tq4.FIELDS) + "\n"


@pytest.mark.parametrize("steps", SESSIONS.values(), ids=SESSIONS.keys())
def test_steps_one_call_at_a_time_leave_what_the_runner_leaves(runner, steps):
    with tq4.Instrument() as dut:
        for step in steps:
            dut.run(step)
        printed = dut.run(READINGS)
        passes = dut.passes
    status, out, _ = runner("\n".join(steps) + "\n" + READINGS)
    assert status == 0
    strip = lambda text: re.sub(r"^steps:\d+: ", "", text, flags=re.M)
    # The runner's last two lines are the file's verdict and the closing count.
    assert strip(printed) == "".join(out.splitlines(keepends=True)[:-2])
    assert f"(pump {passes})" in out


def test_readings_are_those_the_steps_print():
    with tq4.Instrument() as dut:
        dut.power_on()
        dut.g(2.5)
        dut.wait(12)
        printed = dut.run("print GNow\nprint text\nprint lcd")
        assert f"GNow {dut['GNow']} (pump {dut.passes})" in printed
        assert [str(text) for text in dut.texts()] == re.findall(r"^  (.*)$", printed, flags=re.M)
        lcd = dut.lcd()
        assert len(lcd) == 64 and all(len(row) == 114 and set(row) <= set("#.") for row in lcd)
        assert "\n".join(lcd) in printed
        assert dut.screen == "ScreenMain" and dut.return_screen in ("none", "ScreenMain")
        assert dut.texts()[2] == tq4.Text("+2.5", "big", False, 35, 17)


# (steps before, the step, the error, what its text says)
OUTCOMES = [
    (["button on", "wait 80"], "expect GNow 5", tq4.ExpectationFailed, "GNow is 0, not 5 (pump 81)"),
    (["button on", "wait 80"], 'expect text "MAIN MENU"', tq4.ExpectationFailed, '"MAIN MENU" is not on the LCD'),
    (["button on", "wait 80"], "expect screen ScreenMainMenu", tq4.ExpectationFailed,
     "CurrentScreen is ScreenMain, not ScreenMainMenu"),
    ([], "expect GNow five", tq4.StepError, "must be a whole number, not 'five'"),
    ([], "expect GNow 5 6", tq4.StepError, ""),
    ([], "frobnicate", tq4.StepError, "unknown step 'frobnicate'"),
    ([], "expect screen ScreenMian", tq4.StepError, "did you mean ScreenMain?"),
    ([], "wait 5", tq4.StepError, "the instrument is off, so no pass can go by"),
]


@pytest.mark.parametrize("before, step, error, words", OUTCOMES, ids=[case[1] for case in OUTCOMES])
def test_a_failure_is_told_from_a_malformed_step_in_the_runners_words(runner, before, step, error, words):
    with tq4.Instrument() as dut:
        dut.run("\n".join(before))
        with pytest.raises(error) as caught:
            dut.step(step)
    _, _, err = runner("\n".join(before + [step]) + "\n")
    assert words in str(caught.value)
    first = str(caught.value).splitlines()[0]
    assert re.sub(r"^step:\d+: ", "", first) in err
    assert isinstance(caught.value, AssertionError if error is tq4.ExpectationFailed else ValueError)
    assert not (isinstance(caught.value, AssertionError) and isinstance(caught.value, ValueError))


def test_a_failure_carries_the_lcd_and_its_texts():
    with tq4.Instrument() as dut:
        dut.power_on()
        with pytest.raises(tq4.ExpectationFailed) as caught:
            dut.expect('text "MAIN MENU"')
        failure = caught.value
        assert failure.lcd == dut.lcd()
        assert "texts on the LCD:\n  \"0\" normal plain at 36,0" in str(failure)
        assert failure.png[:8] == b"\x89PNG\r\n\x1a\n"
        # The instrument goes on after a failure, at the same pass.
        passes = dut.passes
        dut.keys("select")
        assert (dut.screen, dut.passes) == ("ScreenMainMenu", passes + 1)


def test_every_failure_of_a_run_is_reported_and_the_steps_after_them_played():
    with tq4.Instrument() as dut:
        with pytest.raises(tq4.ExpectationFailed) as caught:
            dut.run("button on\nwait 80\nexpect GNow 1\nexpect GNow 2\nwait 5")
        assert [message.split(": ", 1)[0] for message, _ in caught.value.failures] == ["steps:3", "steps:4"]
        assert dut.passes == 86


def test_a_step_that_cannot_be_played_leaves_a_usable_instrument():
    with tq4.Instrument() as dut:
        with pytest.raises(tq4.StepError):
            dut.wait(3)
        dut.power_on()
        dut.expect("screen ScreenMain")
        dut.run("button off")
        assert not dut.on
        with pytest.raises(tq4.StepError, match="the instrument is off"):
            dut.run("wait 1")
        dut.power_on()
        assert dut.on and dut.screen == "ScreenMain"


def test_within_holds_at_the_first_pass_and_fails_one_pass_short():
    with tq4.Instrument() as dut:
        dut.power_on()
        start = dut.passes
        dut.g(5.1)
        dut.expect("AlarmActive 1", within=100)
        needed = dut.passes - start
    for within, holds in [(needed, True), (needed - 1, False)]:
        with tq4.Instrument() as dut:
            dut.power_on()
            dut.g(5.1)
            if holds:
                dut.expect("AlarmActive 1", within=within)
            else:
                with pytest.raises(tq4.ExpectationFailed, match="AlarmActive"):
                    dut.expect("AlarmActive 1", within=within)
            assert dut.passes == 81 + within


@pytest.mark.parametrize("g, y, z", [
    (0.0, 2048, 2048), (1.0, 2048, 1648), (-1.0, 2048, 2448), (5.12, 2048, 0), (-5.12, 2048, 4096),
    (6.0, 3299, 0), (-7.0, 3957, 4096),
])
def test_g_sets_the_sliders_as_the_live_feed_and_beyond_its_range(g, y, z):
    with tq4.Instrument() as dut:
        dut.g(g)
        assert (dut["Panel.SliderY"], dut["Panel.SliderZ"]) == (y, z)
        dut.power_on()
        dut.wait(12)
        assert dut["GNow"] == round(g * 10)


@pytest.mark.parametrize("g", [7.3, -7.3, float("nan"), float("inf")])
def test_g_beyond_both_sliders_is_refused(g):
    with tq4.Instrument() as dut, pytest.raises(ValueError):
        dut.g(g)


def test_conveniences_are_their_steps():
    with tq4.Instrument() as dut:
        dut.sliders(y=1000, z=3000)
        dut.tick("calibrate", True)
        dut.tick("keyfast")
        dut.preset("0G")
        assert [dut[f] for f in ("Panel.SliderY", "Panel.SliderZ", "Panel.Calibrate", "Panel.KeyFast")] == \
            [2112, 2087, 1, 1]
        dut.tick("keyfast", False)
        assert dut["Panel.KeyFast"] == 0
        with pytest.raises(KeyError):
            dut["CyclePos"]


def test_fields_are_the_runners(runner, tmp_path):
    import os
    import subprocess
    listed = subprocess.run([os.environ["TQ4_SCENARIO"], "--list", "fields"], capture_output=True, text=True,
                            check=True).stdout.split()
    assert list(tq4.FIELDS) == listed
    with tq4.Instrument() as dut:
        assert all(isinstance(dut[field], int) for field in listed)


def test_png_as_bytes_and_as_a_file(tmp_path):
    with tq4.Instrument() as dut:
        dut.power_on()
        picture = dut.png()
        assert picture[:8] == b"\x89PNG\r\n\x1a\n"
        assert struct.unpack(">II", picture[16:24]) == (228, 128)
        path = dut.png(tmp_path / "lcd.png")
        assert (tmp_path / "lcd.png").read_bytes() == picture and path == tmp_path / "lcd.png"
        with pytest.raises(OSError):
            dut.png(tmp_path / "missing" / "\0")


def test_one_instrument_at_a_time():
    first = tq4.Instrument()
    with pytest.raises(RuntimeError, match="only one"):
        tq4.Instrument()
    first.power_on()
    first.close()
    first.close()
    with pytest.raises(tq4.StepError, match="closed"):
        first.step("button on")
    second = tq4.Instrument()
    assert second.screen == "none" and second["GNow"] == 0 and second.passes == 0
    del second  # garbage collection frees it
    with tq4.Instrument() as third:
        third.power_on()
    assert isinstance(tq4.InstrumentBusy("x"), RuntimeError)


def test_a_scenario_file_plays_with_its_own_name(tmp_path):
    scenario = tmp_path / "menu.scn"
    scenario.write_text("button on\nwait 80\nkeys select\nexpect screen ScreenMain\n")
    with tq4.Instrument() as dut, pytest.raises(tq4.ExpectationFailed) as caught:
        dut.run(str(scenario))
    assert str(caught.value).startswith(f"{scenario}:4: expect screen ScreenMain: ")
    with tq4.Instrument() as dut, pytest.raises(tq4.StepError, match="cannot read the scenario file"):
        dut.run(tmp_path / "none.scn")
