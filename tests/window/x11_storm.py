#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Seeded input storms through a real X server: every recording replays.

Each seed starts the simulator with --record on an Xvfb of this test's own and sends it a few
thousand synthetic X events through the XTEST extension (libXtst through ctypes, no module to
install): clicks on every control, bursts of ON and OFF clicks with no time between them
(several in one pump, many during the splash), keys tapped and held long enough for the X
server's auto-repeat, slider drags and wheel notches, and steps sent through the control
socket (--listen) in between. SIGTERM then ends the session, and the
scenario runner must replay the recording to the identical state and frame. A held F1, F2 or
Return must be recorded as one press.

Then F1, F2 and Return are held one after another while two busy processes load both cores:
each hold must be recorded as one press.

Usage: x11_storm.py TQ4SIM TQ4-SCENARIO [--seeds 11,12,13] [--actions 700] [--holds 6] [--keep DIR]
Prints one line a seed (its X events, the passes of the session, the verdict) and one for the
held keys.
"""
import argparse
import ctypes
import ctypes.util
import os
import random
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

from xvfb import Xvfb


class XTest:
    """The few calls of Xlib and XTEST a storm needs."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.d = self.x11.XOpenDisplay(display.encode())
        if not self.d:
            raise RuntimeError("cannot open the X display " + display)
        self.events = 0
        self.codes = {}

    def code(self, name):
        if name not in self.codes:
            self.codes[name] = self.x11.XKeysymToKeycode(self.d, self.x11.XStringToKeysym(name.encode()))
        return self.codes[name]

    def key(self, name, down):
        self.xtst.XTestFakeKeyEvent(self.d, self.code(name), 1 if down else 0, 0)
        self.events += 1

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.d, -1, x, y, 0)
        self.events += 1

    def button(self, number, down):
        self.xtst.XTestFakeButtonEvent(self.d, number, 1 if down else 0, 0)
        self.events += 1

    def flush(self):
        self.x11.XFlush(self.d)

    def close(self):
        self.x11.XSync(self.d, 0)
        self.x11.XCloseDisplay(self.d)


# Points of the window's client area (the window's layout, in its own pixels).
ON, OFF = (88, 352), (244, 352)
FACE = {"F1": (89, 258), "knob": (156, 270), "F2": (220, 258)}
TURNS = [(33, 297), (273, 297)]  # Clockwise, AntiClockwise
PRESETS = [(435, 156), (523, 156), (435, 204), (523, 204), (475, 244)]
BOXES = [(368, 96), (480, 96)]  # Calibrate, KeyFast
SLIDERS = [(448, 30), (447, 62)]  # left ends of Y and Z, at their grooves' height
KEYS = ["F1", "F2", "Return", "KP_Enter"]


def find_window(env):
    for _ in range(300):
        found = subprocess.run(["xdotool", "search", "--name", "Corvane Meridel TQ-4"], env=env,
                               capture_output=True, text=True).stdout.split()
        if found:
            time.sleep(0.5)
            shape = subprocess.run(["xdotool", "getwindowgeometry", "--shell", found[0]], env=env,
                                   capture_output=True, text=True).stdout
            values = dict(line.split("=", 1) for line in shape.split() if "=" in line)
            subprocess.run(["xdotool", "windowfocus", found[0]], env=env, capture_output=True)
            return int(values["X"]), int(values["Y"])
        time.sleep(0.1)
    raise RuntimeError("the window did not appear")


SOCKET_STEPS = ["key cw", "key ccw", "key select", "key f1", "preset 1G", "preset Down", "tick keyfast on",
                "tick keyfast off", "slider y 2300", "slider z 1648"]


class Storm:
    def __init__(self, x, origin, rng, control=None):
        self.x = x
        self.ox, self.oy = origin
        self.rng = rng
        self.control = control
        self.held_keys = 0
        self.socket_steps = 0

    def at(self, point):
        self.x.move(self.ox + point[0], self.oy + point[1])

    def click(self, point):
        self.at(point)
        self.x.button(1, True)
        self.x.button(1, False)

    def tap(self, name, ctrl=False):
        if ctrl:
            self.x.key("Control_L", True)
        self.x.key(name, True)
        self.x.key(name, False)
        if ctrl:
            self.x.key("Control_L", False)

    def pause(self):
        # Often nothing between two actions (they reach one pump), mostly a few milliseconds.
        self.x.flush()
        if self.rng.random() < 0.3:
            return
        time.sleep(self.rng.choice([0.001, 0.004, 0.008, 0.016, 0.03]))

    def burst(self):
        # ON and OFF clicked as fast as X takes them, often during a splash.
        for _ in range(self.rng.randint(2, 4)):
            self.click(self.rng.choice([ON, OFF, OFF]))
        if self.rng.random() < 0.5:
            self.tap(self.rng.choice(KEYS))

    def hold(self):
        # Long enough for the server's auto-repeat (it starts after 660 ms).
        name = self.rng.choice(["F1", "F2", "Return"])
        self.x.key(name, True)
        self.x.flush()
        time.sleep(self.rng.uniform(0.8, 1.2))
        self.x.key(name, False)
        self.held_keys += 1

    def drag(self):
        left = self.rng.choice(SLIDERS)
        start = (left[0] + self.rng.randint(5, 155), left[1])
        self.at(start)
        self.x.button(1, True)
        for _ in range(self.rng.randint(1, 4)):
            self.x.flush()
            time.sleep(0.004)
            self.at((left[0] + self.rng.randint(0, 160), left[1]))
        self.x.button(1, False)

    def wheel(self):
        self.at(FACE["knob"])
        notch = self.rng.choice([4, 5])
        self.x.button(notch, True)
        self.x.button(notch, False)

    def socket_step(self):
        # A step through the control socket, played by the window in its next pump beside the
        # clicks; its answer is not waited for.
        if self.control is None:
            return
        self.control.sendall((self.rng.choice(SOCKET_STEPS) + "\n").encode())
        self.socket_steps += 1

    def act(self):
        r = self.rng.random()
        if r < 0.08:
            self.click(ON)
        elif r < 0.14:
            self.click(OFF)
        elif r < 0.22:
            self.burst()
        elif r < 0.44:
            self.tap(self.rng.choice(KEYS))
        elif r < 0.50:
            self.tap(self.rng.choice(["Right", "Left"]), ctrl=True)
        elif r < 0.62:
            self.click(self.rng.choice(list(FACE.values())))
        elif r < 0.68:
            self.click(self.rng.choice(TURNS))
        elif r < 0.76:
            self.click(self.rng.choice(PRESETS))
        elif r < 0.79:
            self.click(self.rng.choice(BOXES))
        elif r < 0.90:
            self.drag()
        elif r < 0.95:
            self.wheel()
        elif r < 0.995:
            self.socket_step()
        else:
            self.hold()
        self.pause()


def run_seed(seed, args, display, folder):
    env = dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=folder)
    env.pop("QT_QPA_PLATFORM", None)
    path = os.path.join(folder, "storm-%d.scn" % seed)
    socket_path = os.path.join(folder, "control-%d.sock" % seed)
    sim = subprocess.Popen([args.sim, "--record", path, "--listen", socket_path], env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    control = None
    try:
        origin = find_window(env)
        control = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        control.connect(socket_path)
        x = XTest(display)
        rng = random.Random(seed)
        storm = Storm(x, origin, rng, control)
        storm.click(ON)
        for _ in range(args.actions):
            storm.act()
        # A held key on the running main display at the end: F1 held must not open and confirm.
        storm.click(ON)
        x.flush()
        time.sleep(1.6)
        storm.hold()
        x.flush()
        time.sleep(0.3)
        events = x.events
        x.close()
        sim.send_signal(signal.SIGTERM)
        _, err = sim.communicate(timeout=60)
    except BaseException:
        sim.kill()
        sim.wait()
        raise
    finally:
        if control is not None:
            control.close()
    problems = []
    with open(path) as text:
        lines = text.read().splitlines()
    last_on = max(i for i, line in enumerate(lines) if line == "button on")
    pressed = [line for line in lines[last_on:] if line.startswith("key ")]
    if len(pressed) != 1:
        problems.append("the key held at the end was recorded as %d presses: %s" % (len(pressed), pressed))
    if sim.returncode != 0:
        problems.append("the simulator ended with status %d: %s" % (sim.returncode, err.strip()[-600:]))
    replay = subprocess.run([args.runner, path], capture_output=True, text=True)
    passes = ""
    with open(path) as text:
        for line in text:
            if line.startswith("expect Panel.Pumps "):
                passes = line.split()[2]
    if replay.returncode != 0:
        problems.append("the recording does not replay: " + (replay.stdout + replay.stderr).strip()[-800:])
    return events, passes, storm, problems


def busy():
    """A process that keeps one core busy until it is killed."""
    return subprocess.Popen([sys.executable, "-c", "while True: pass"])


def held_series(args, display, folder):
    """F1, F2 and Return held one after another on the running instrument while both cores
    are kept busy: the recording holds one press per hold, and replays."""
    env = dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=folder)
    env.pop("QT_QPA_PLATFORM", None)
    path = os.path.join(folder, "held.scn")
    sim = subprocess.Popen([args.sim, "--record", path], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, text=True)
    load = []
    try:
        x = XTest(display)
        storm = Storm(x, find_window(env), random.Random(args.holds))
        storm.click(ON)
        x.flush()
        time.sleep(1.7)
        load = [busy(), busy()]
        for i in range(args.holds):
            name = ["F1", "F2", "Return"][i % 3]
            x.key(name, True)
            x.flush()
            time.sleep(storm.rng.uniform(1.0, 1.6))
            x.key(name, False)
            x.flush()
            time.sleep(0.15)
        x.close()
        sim.send_signal(signal.SIGTERM)
        _, err = sim.communicate(timeout=60)
    except BaseException:
        sim.kill()
        sim.wait()
        raise
    finally:
        for each in load:
            each.kill()
            each.wait()
    with open(path) as text:
        presses = sum(1 for line in text if line.startswith("key "))
    replay = subprocess.run([args.runner, path], capture_output=True, text=True)
    print("x11_storm: %d keys held under load on both cores: %d presses recorded, %d double actions; %s" %
          (args.holds, presses, presses - args.holds, "replays" if replay.returncode == 0 else "FAILED to replay"),
          flush=True)
    problems = []
    if presses != args.holds:
        problems.append("%d holds were recorded as %d presses" % (args.holds, presses))
    if sim.returncode != 0:
        problems.append("the simulator ended with status %d: %s" % (sim.returncode, err.strip()[-600:]))
    if replay.returncode != 0:
        problems.append("the recording does not replay: " + (replay.stdout + replay.stderr).strip()[-800:])
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("sim")
    parser.add_argument("runner")
    parser.add_argument("--seeds", default="11,12,13")
    parser.add_argument("--actions", type=int, default=700)
    parser.add_argument("--holds", type=int, default=6, help="keys held under load after the storms")
    parser.add_argument("--keep", help="copy the recordings here")
    args = parser.parse_args()
    failed = False
    with tempfile.TemporaryDirectory(prefix="tq4-storm-") as folder, Xvfb() as display:
        for seed in [int(s) for s in args.seeds.split(",") if s]:
            started = time.time()
            events, passes, storm, problems = run_seed(seed, args, display, folder)
            verdict = "replays" if not problems else "FAILED"
            print("x11_storm: seed %d: %d X events (%d keys held), %d socket steps, %s passes, %.1f s: %s" %
                  (seed, events, storm.held_keys, storm.socket_steps, passes, time.time() - started, verdict),
                  flush=True)
            for problem in problems:
                print("  " + problem)
            failed = failed or bool(problems)
            if args.keep:
                os.makedirs(args.keep, exist_ok=True)
                shutil.copy(os.path.join(folder, "storm-%d.scn" % seed), args.keep)
        if args.holds > 0:
            problems = held_series(args, display, folder)
            for problem in problems:
                print("  " + problem)
            failed = failed or bool(problems)
    if failed:
        sys.exit(1)
    print("x11_storm: passed")


if __name__ == "__main__":
    main()
