#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Resident memory of the simulator over many control-socket steps (offscreen window, the
instrument running): one client pipelines batches of steps (print GNow, print screen,
print lcd, slider z, key cw/ccw) and reads every answer; each batch a client comes, asks,
and goes; every 25 batches a client sends print lcd without ever reading and leaves later.
Prints the resident memory after a warm-up, at the end and after a rest, and fails (status 1)
when it grew by more than the allowed kilobytes.

Usage: python3 bench/soak_control.py TQ4SIM [STEPS [ALLOWED_KB]]
       (make bench: one million steps, 1024 KB allowed; the test command runs a short one)
"""

import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

SIM = sys.argv[1]
STEPS = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
ALLOWED_KB = int(sys.argv[3]) if len(sys.argv) > 3 else 1024
BATCH = ["print GNow"] * 40 + ["print screen"] * 5 + ["print lcd"] * 3 + ["slider z {z}", "key {key}"]


def rss_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


class Reader:
    """Reads answers: every step ends with a line "ok", "fail: ..." or "error: ..."."""

    def __init__(self, sock):
        self.sock = sock
        self.file = sock.makefile("rb")

    def answers(self, count):
        bad = 0
        for _ in range(count):
            while True:
                line = self.file.readline()
                if not line:
                    raise SystemExit("the simulator closed a reading client's connection")
                if line == b"ok\n":
                    break
                if line.startswith((b"fail: ", b"error: ")):
                    bad += 1
                    break
        return bad


def connect(path):
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    sock.connect(path)
    sock.settimeout(120)
    return sock


def main():
    work = tempfile.mkdtemp(prefix="tq4-soak-")
    path = os.path.join(work, "tq4.sock")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=work)
    errors = open(os.path.join(work, "stderr.txt"), "w+")
    sim = subprocess.Popen([SIM, "--listen", path], cwd=work, env=env, stderr=errors)
    status = 1
    try:
        deadline = time.monotonic() + 60
        while not os.path.exists(path):
            if time.monotonic() > deadline or sim.poll() is not None:
                raise SystemExit("the simulator did not listen")
            time.sleep(0.1)
        main_sock = connect(path)
        reader = Reader(main_sock)
        main_sock.sendall(b"button on\nwait 100\n")
        reader.answers(2)

        silent = []
        steps = 0
        batches = 0
        bad = 0
        warm = max(len(BATCH) * 20, STEPS // 20)
        before = None
        began = time.monotonic()
        while steps < STEPS:
            if before is None and steps >= warm:
                time.sleep(1)
                before = rss_kb(sim.pid)
            lines = [line.format(z=1648 + 40 * (batches % 5), key="cw" if batches % 2 else "ccw") for line in BATCH]
            main_sock.sendall(("\n".join(lines) + "\n").encode())
            # A client comes, asks, and goes.
            visitor = connect(path)
            visitor.sendall(b"print GNow\nprint screen\n")
            bad += Reader(visitor).answers(2)
            visitor.close()
            bad += reader.answers(len(lines))
            steps += len(lines) + 2
            batches += 1
            # Clients that send and never read, and leave later.
            if batches % 25 == 0:
                quiet = connect(path)
                quiet.sendall(b"print lcd\n" * 100)
                silent.append(quiet)
                steps += 100
                if len(silent) > 4:
                    silent.pop(0).close()
        for quiet in silent:
            quiet.close()
        main_sock.close()
        seconds = time.monotonic() - began
        time.sleep(1)
        after = rss_kb(sim.pid)
        time.sleep(4)
        rested = rss_kb(sim.pid)
        print(f"control socket soak: {steps:,} steps in {seconds:.0f} s ({batches:,} batches, {batches:,} visiting "
              f"clients, {batches // 25:,} never reading), {bad} answered fail/error")
        print(f"resident memory: {before:,} KB after the warm-up, {after:,} KB at the end, {rested:,} KB after "
              f"5 s at rest: {after - before:+,} KB")
        status = 0
        if bad:
            print("FAIL: steps of the soak failed")
            status = 1
        if after - before > ALLOWED_KB:
            print(f"FAIL: resident memory grew by {after - before} KB (allowed {ALLOWED_KB} KB)")
            status = 1
    finally:
        sim.send_signal(signal.SIGTERM)
        try:
            sim.wait(timeout=60)
        except subprocess.TimeoutExpired:
            sim.kill()
            sim.wait()
        # A sanitizer build reports leaks at exit, with a status of its own.
        if sim.returncode != 0:
            errors.seek(0)
            print(f"FAIL: the simulator ended with status {sim.returncode}:\n{errors.read()[-4000:]}")
            status = 1
        errors.close()
        shutil.rmtree(work, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
