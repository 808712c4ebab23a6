#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The window tests' Xvfb helper (xvfb.py): however the server or its test ends, no server is
left running and no socket of it is left in /tmp/.X11-unix; from a shell, the command's exit
status comes back.

usage: test_xvfb.py"""
import os
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
# Each case: a Python snippet run in a process of its own, which prints the display, the
# server's process id and its socket's inode as soon as the server answers, then ends as the
# case says.
TELL = "print(display[1:], helper.proc.pid, os.stat('/tmp/.X11-unix/X' + display[1:]).st_ino, flush=True)\n"
START = "import os, signal, xvfb\nhelper = xvfb.Xvfb()\ndisplay = helper.start()\n" + TELL
CASES = [
    ("stopped", START + "helper.stop()\n"),
    ("a failing test inside the block", "import os, xvfb\nhelper = xvfb.Xvfb()\nwith helper as display:\n"
     "    " + TELL + "    raise RuntimeError('a failing test')\n"),
    ("the server killed, then stopped", START + "os.kill(helper.proc.pid, signal.SIGKILL)\n"
     "helper.proc.wait()\nhelper.stop()\n"),
    ("the test killed", START + "os.kill(os.getpid(), signal.SIGKILL)\n"),
]


def gone(pid, number, inode, seconds=10):
    """Whether the server pid has ended and its socket is gone within seconds (another server
    may have taken the display since: its socket is another file)."""
    socket = "/tmp/.X11-unix/X%d" % number
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            left = os.stat(socket).st_ino == inode
        except FileNotFoundError:
            left = False
        if not left and not os.path.exists("/proc/%d" % pid):
            return True
        time.sleep(0.1)
    return False


def main():
    failures = []
    for what, snippet in CASES:
        proc = subprocess.Popen([sys.executable, "-c", snippet], cwd=HERE, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True, env=dict(os.environ, PYTHONPATH=HERE))
        line = proc.stdout.readline().split()
        proc.wait(60)
        if len(line) != 3:
            failures.append("%s: no server started (%r)" % (what, line))
            continue
        number, pid, inode = (int(field) for field in line)
        if not gone(pid, number, inode):
            failures.append("%s: the server %d or its socket X%d is left" % (what, pid, number))
            if os.path.exists("/proc/%d" % pid):
                os.kill(pid, signal.SIGTERM)

    # From a shell: DISPLAY set for the command, its status (or its signal) returned.
    for script, wanted in [('xdotool getdisplaygeometry >/dev/null && exit 3', 3),
                           ("kill -TERM $$", 128 + signal.SIGTERM)]:
        status = subprocess.run([sys.executable, os.path.join(HERE, "xvfb.py"), "--", "sh", "-c", script],
                                timeout=60).returncode
        if status != wanted:
            failures.append("xvfb.py -- sh -c %r: status %d, wanted %d" % (script, status, wanted))

    for failure in failures:
        print("FAIL: " + failure, file=sys.stderr)
    if failures:
        sys.exit("test_xvfb: %d case(s) failed" % len(failures))
    print("test_xvfb: passed")


if __name__ == "__main__":
    main()
