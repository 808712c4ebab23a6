#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Measures the control socket and the live G feed on a real X server (a fresh Xvfb):
the round trip of one `expect` step on the idle running window, and the CPU time of the
simulator and of the X server over 20 s on the main display, without and with a 60 Hz
live G feed (the recorded aerobatic stream, looped). Figures go to docs/performance.md.

Usage: python3 bench/measure_control.py build/release/tq4sim [SECONDS]
"""

import os
import random
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(HERE, "..", "tools")
sys.path.insert(0, TOOLS)
from tq4client import Tq4Client  # noqa: E402

SIM = sys.argv[1]
SECONDS = float(sys.argv[2]) if len(sys.argv) > 2 else 20.0
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def cpu_share(pids, seconds):
    before = [cpu_seconds(pid) for pid in pids]
    time.sleep(seconds)
    return [100.0 * (cpu_seconds(pid) - b) / seconds for pid, b in zip(pids, before)]


def report(how, times):
    times.sort()
    print("expect round trip, %s, 300 steps: median %.1f ms, 95th percentile %.1f ms, max %.1f ms, min %.1f ms"
          % (how, statistics.median(times), times[int(0.95 * len(times))], times[-1], times[0]))


def main():
    work = tempfile.mkdtemp(prefix="tq4-measure-")
    display = ":%d" % (90 + os.getpid() % 100)
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                            stderr=subprocess.DEVNULL)
    time.sleep(1.5)
    env = dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=work)
    env.pop("QT_QPA_PLATFORM", None)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    path = os.path.join(work, "tq4.sock")
    probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    sim = subprocess.Popen([SIM, "--listen", path, "--g-from", f"udp:{port}"], env=env,
                           stderr=subprocess.DEVNULL)
    try:
        for _ in range(100):
            if os.path.exists(path):
                break
            time.sleep(0.1)
        with Tq4Client(path) as client:
            client.step("button on")
            client.step("wait 120")
            # Round trips on the idle main display.
            times = []
            for _ in range(300):
                began = time.perf_counter()
                client.step("expect screen ScreenMain")
                times.append(1000.0 * (time.perf_counter() - began))
            report("back to back", times)
            # Sent at a random moment of the pass, as a harness doing other work between steps.
            times = []
            for _ in range(300):
                time.sleep(random.uniform(0.0, 0.0167))
                began = time.perf_counter()
                client.step("expect screen ScreenMain")
                times.append(1000.0 * (time.perf_counter() - began))
            report("at random moments", times)
            idle = cpu_share([sim.pid, xvfb.pid], SECONDS)
            print("idle running window over %.0f s: tq4sim %.2f %%, Xvfb %.2f %%, together %.2f %%"
                  % (SECONDS, idle[0], idle[1], sum(idle)))
            replay = subprocess.Popen([sys.executable, os.path.join(TOOLS, "tq4replay.py"),
                                       os.path.join(TOOLS, "flightgear", "aerobatics.txt"), f"udp:{port}", "--loop"])
            time.sleep(2)
            fed = cpu_share([sim.pid, xvfb.pid, replay.pid], SECONDS)
            replay.terminate()
            replay.wait()
            print("60 Hz live feed over %.0f s: tq4sim %.2f %%, Xvfb %.2f %%, together %.2f %% (the replayer %.2f %%)"
                  % (SECONDS, fed[0], fed[1], fed[0] + fed[1], fed[2]))
            client.step("wait 5")
            print("after the feed: CyclesPos %d, CyclesNeg %d" % (client.field("CyclesPos"), client.field("CyclesNeg")))
    finally:
        sim.terminate()
        sim.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
