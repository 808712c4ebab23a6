#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The simulator in French, end to end (run under dbus-run-session):
- the language the window starts in, read through AT-SPI as a screen reader reads it
  (the window on an Xvfb of its own): French with --lang fr, French on a French desktop,
  English with --lang en on a French desktop, English on an English one;
- a session recorded with --lang fr (steps through the control socket, offscreen) is written
  with the same English step words as one recorded with --lang en, and replays headless.

Usage: french_window.py TQ4SIM TQ4-SCENARIO TOOLS"""
import os
import signal
import subprocess
import sys
import tempfile
import time

from atspi_tree import find_app, walk
from xvfb import Xvfb

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

SIM, RUNNER, TOOLS = sys.argv[1], sys.argv[2], sys.argv[3]
sys.path.insert(0, TOOLS)
from tq4client import Tq4Client  # noqa: E402

TITLE = "Corvane Meridel TQ-4"
WAIT = 30.0
failures = []

# What a screen reader finds in each language: (role, name).
WORDS = {
    "fr": [("slider", "Accél. Y"), ("push button", "Horaire"), ("push button", "Touche F1"),
           ("check box", "Étalonnage"), ("push button", "ON")],
    "en": [("slider", "GForce Y"), ("push button", "Clockwise"), ("push button", "F1 key"),
           ("check box", "Calibrate"), ("push button", "ON")],
}

# How the window is started, and the language it must speak.
STARTS = [
    (["--lang", "fr"], {"LANG": "C.UTF-8"}, "fr"),
    ([], {"LANG": "fr_FR.UTF-8"}, "fr"),
    (["--lang", "en"], {"LANG": "fr_FR.UTF-8"}, "en"),
    ([], {"LANG": "en_GB.UTF-8"}, "en"),
]

# A short session: on, the splash, LANG set to FRANCAIS on the LCD, back to the main
# display, the Z slider and a preset.
SESSION = ["button on", "wait 80", "keys select cw select cw*3 select cw select", "keys ccw*3 select ccw",
           "key select", "wait 5", "slider z 1206", "wait 30", "preset Right", "wait 10"]


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message, file=sys.stderr)


def environment(extra):
    env = {k: v for k, v in os.environ.items() if k not in ("LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES")}
    env.update(extra)
    return env


def names_seen(pid):
    end = time.time() + WAIT
    while time.time() < end:
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass
        app = find_app(pid)
        if app is not None:
            frame = app.get_child_at_index(0)
            return frame.get_name(), {(n.get_role_name(), n.get_name()) for n in walk(frame)}
        time.sleep(0.1)
    raise SystemExit("french_window: the simulator did not show on the accessibility bus")


def languages_at_start(folder):
    Atspi.set_timeout(8000, 15000)
    with Xvfb() as display:
        for options, locale, language in STARTS:
            env = environment(dict(locale, DISPLAY=display, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                                   QT_ACCESSIBILITY="1", XDG_RUNTIME_DIR=folder))
            env.pop("QT_QPA_PLATFORM", None)
            os.environ["DISPLAY"] = display
            process = subprocess.Popen([SIM, *options], env=env)
            try:
                title, seen = names_seen(process.pid)
            finally:
                process.terminate()
                process.wait(30)
            what = "%s with %s" % (" ".join(options) or "no option", locale["LANG"])
            check(title == TITLE, "%s: the window's title is %r" % (what, title))
            missing = [word for word in WORDS[language] if word not in seen]
            check(not missing, "%s: no %s in the window (it should speak %s)" % (what, missing, language))
            other = "en" if language == "fr" else "fr"
            stray = [word for word in WORDS[other] if word not in WORDS[language] and word in seen]
            check(not stray, "%s: %s found in the window" % (what, stray))


def record(folder, language):
    """The session through the control socket into a recording, with --lang language."""
    sock = os.path.join(folder, language + ".sock")
    path = os.path.join(folder, language + ".scn")
    env = environment({"LANG": "C.UTF-8", "QT_QPA_PLATFORM": "offscreen", "XDG_RUNTIME_DIR": folder})
    process = subprocess.Popen([SIM, "--lang", language, "--listen", sock, "--record", path], cwd=folder, env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        deadline = time.monotonic() + WAIT
        while not os.path.exists(sock):
            if process.poll() is not None or time.monotonic() > deadline:
                raise SystemExit("french_window: no socket from the simulator: " + process.communicate()[1])
            time.sleep(0.1)
        with Tq4Client(sock, timeout=60) as sim:
            for step in SESSION:
                printed, last = sim.raw(step)
                check(last == "ok", "--lang %s: '%s' answered %r" % (language, step, last))
    finally:
        process.send_signal(signal.SIGTERM)
        _, err = process.communicate(timeout=60)
    check(process.returncode == 0, "--lang %s: status %d, %s" % (language, process.returncode, err))
    with open(path, encoding="utf-8") as f:
        return path, f.read()


def step_words(text):
    return [line.split()[0] for line in text.splitlines() if line.strip() and not line.startswith("#")]


def recordings_replay(folder):
    french_path, french = record(folder, "fr")
    _, english = record(folder, "en")
    check(french.isascii(), "the French window's recording holds words that are not English:\n" + french)
    check(step_words(french) == step_words(english),
          "the recordings' steps differ:\n--- fr\n%s--- en\n%s" % (french, english))
    check("expect Language 1" in french, "the recording ends with the LCD's LANG FRANCAIS:\n" + french)
    replay = subprocess.run([RUNNER, french_path], cwd=folder, capture_output=True, text=True, timeout=120,
                            env=environment({"LANG": "C.UTF-8"}))
    check(replay.returncode == 0 and "passed" in replay.stdout,
          "the French window's recording replays: status %d\n%s%s" % (replay.returncode, replay.stdout, replay.stderr))


def main():
    with tempfile.TemporaryDirectory() as folder:
        os.chmod(folder, 0o700)
        recordings_replay(folder)
        languages_at_start(folder)
    if failures:
        raise SystemExit("french_window: %d check(s) failed" % len(failures))
    print("french_window: passed")


if __name__ == "__main__":
    main()
