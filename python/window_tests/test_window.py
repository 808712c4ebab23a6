# SPDX-License-Identifier: MIT
# The running window through its control socket: tq4.connect's calls and answers, the pump
# the answers name, the texts a failure carries, and the fixture tq4_window as a suite meets
# it (ON and the splash, an expect within, a failure's report).
import os
import re
import subprocess
import sys

import pytest

import tq4


def pipelined(window, *steps):
    """Sends every step at once and returns each one's (printed lines, answer line)."""
    window._sock.sendall("".join(step + "\n" for step in steps).encode())
    answers = []
    for _ in steps:
        printed = []
        while True:
            line = window._file.readline().decode().rstrip("\n")
            if line == "ok" or line.startswith(("fail: ", "error: ")):
                break
            printed.append(line)
        answers.append((printed, line))
    return answers


def pump_of(line):
    return int(re.search(r"\(pump (\d+)\)$", line).group(1))


def test_the_answers_name_the_window_s_pass(tq4_window):
    tq4_window.power_on()
    # A print names the pass Panel.Pumps counts; an acting step is taken up in the next pass,
    # so prints around "wait N" sent together lie N + 1 passes apart.
    for passes in (1, 10, 25):
        (counted, _), (first, _), (_, waited), (second, _) = pipelined(
            tq4_window, "print Panel.Pumps", "print GNow", f"wait {passes}", "print GNow")
        assert waited == "ok"
        assert pump_of(first[0]) == int(counted[0].split()[1]) > 80
        assert pump_of(second[0]) - pump_of(first[0]) == passes + 1, (first, second)
    before = tq4_window.passes
    tq4_window.wait(30)
    assert tq4_window.passes - before >= 31


def test_a_failure_carries_the_texts_on_the_lcd(tq4_window):
    tq4_window.power_on()
    for expectation in ("GNow 99", 'text "MAIN MENUE"', "screen ScreenMainMenu"):
        (_, answer), (listed, _) = pipelined(tq4_window, "expect " + expectation, "print text")
        message, texts = tq4.window.split_failure(answer)
        assert answer.startswith("fail: expect " + expectation + ": ")
        assert pump_of(message) > 80
        # The same texts, in the same words, as "print text" lists them.
        assert texts == [line.strip() for line in listed[1:]] and texts, (answer, listed)


def test_connect_raises_the_module_s_errors(tq4_window):
    for step, said in (("frobnicate", "unknown step 'frobnicate'"), ("expect GNow high", "whole number, not 'high'"),
                       ("record clip.gif", "'record' works in scenario files only")):
        with pytest.raises(tq4.StepError, match=said) as refused:
            tq4_window.step(step)
        assert not isinstance(refused.value, AssertionError)
    tq4_window.power_on()
    with pytest.raises(tq4.ExpectationFailed) as failed:
        tq4_window.expect("GNow 99")
    assert isinstance(failed.value, AssertionError)
    text = str(failed.value)
    assert re.match(r"expect GNow 99: GNow is -?\d+, not 99 \(pump \d+\)\ntexts on the LCD:\n  \"", text), text
    assert failed.value.png.startswith(b"\x89PNG") and len(failed.value.lcd) == 64
    # The same calls read the same window.
    assert tq4_window.screen == "ScreenMain" and "GNow" in tq4_window
    with pytest.raises(KeyError):
        tq4_window["NoSuchField"]
    assert tq4_window["GNow"] == int(tq4_window.step("print GNow")[0].split()[1])
    assert tq4_window.png().startswith(b"\x89PNG") and tq4_window.texts()
    tq4_window.keys("select")
    tq4_window.expect("screen ScreenMainMenu", within=10)
    # The plain path reaches the socket the fixture opened as unix:PATH.
    with tq4.connect(tq4_window._running.socket) as second:
        assert second.screen == "ScreenMainMenu"


SUITE = '''
def test_on_and_the_splash(tq4_window):
    tq4_window.step("button on")
    tq4_window.expect('text "KELVANE AERO"', within=60)
    tq4_window.expect("screen ScreenMain", within=200)

def test_within(tq4_window):
    tq4_window.power_on()
    tq4_window.keys("select")
    tq4_window.expect('text "MAIN MENU"', within=10)

def test_failure(tq4_window):
    tq4_window.power_on()
    tq4_window.expect('text "MAIN MENUE"')
'''


def test_a_suite_with_tq4_window(tmp_path):
    (tmp_path / "test_suite.py").write_text(SUITE)
    # Below a deep temporary folder the fixture puts its socket in a short folder of its own.
    deep = tmp_path / ("deep-" * 12)
    done = subprocess.run([sys.executable, "-m", "pytest", "-p", "no:cacheprovider", "-rA",
                           "--basetemp", str(deep), "--tq4-artifacts", str(tmp_path / "art")],
                          cwd=tmp_path, capture_output=True, text=True, check=False, timeout=300)
    out = done.stdout
    assert done.returncode == 1 and "1 failed, 2 passed" in out, out + done.stderr
    failure = out.split("test_failure", 1)[1]
    assert re.search(r"E +tq4\.ExpectationFailed: expect text \"MAIN MENUE\": .* \(pump \d+\)\n"
                     r"E +texts on the LCD:\nE +  \"", failure), failure
    assert "screen: ScreenMain" in failure and "tq4sim log" in failure
    assert os.path.getsize(tmp_path / "art" / "test_suite.py_test_failure.png") > 0
