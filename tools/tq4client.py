#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A client for the simulator's control socket (tq4sim --listen), standard library only.

Each step is a line of the scenario language; the simulator answers every step with exactly
one line ("ok", "fail: ...", "error: ..."), after the lines a "print" step writes. The
protocol is described in src/scenario/PROTOCOL.md.

As a module:

    from tq4client import Tq4Client
    with Tq4Client("/tmp/tq4.sock") as sim:
        sim.step("button on")
        sim.step("wait 200")
        sim.step("key select")
        sim.step("wait 2")
        sim.expect("screen ScreenMainMenu")
        print(sim.field("GNow"))
        sim.step("snapshot menu.png")    # in the simulator's folder (--listen-folder)

From the shell, each argument (or each line of standard input when there is none) is a
step; the answers are printed, and the status is 1 when a step failed or was refused:

    tools/tq4client.py /tmp/tq4.sock "button on" "wait 200" "print screen"
    tools/tq4client.py tcp:127.0.0.1:5555 < steps.txt

Over TCP the simulator asks for its token first: the client reads it from the file the
simulator wrote ($XDG_RUNTIME_DIR/tq4sim/token-PORT, else ~/.config/tq4sim/token-PORT; the
simulator names it on standard error and in its status bar), or from the file named by
TQ4_TOKEN_FILE, and sends "auth TOKEN" before any step.

The module tq4 holds the same client with the calls of its instrument and its errors
(tq4.connect(PATH); tq4.ExpectationFailed for "fail:", tq4.StepError for "error:"); this
file stays for programs that have only the standard library.
"""

import os
import socket
import sys


def token_file(port):
    """The file where the simulator listening on this TCP port wrote its token."""
    named = os.environ.get("TQ4_TOKEN_FILE")
    if named:
        return named
    runtime = os.environ.get("XDG_RUNTIME_DIR")
    if runtime and os.path.isabs(runtime) and os.path.isdir(runtime) and os.stat(runtime).st_uid == os.geteuid():
        folder = runtime
    else:
        folder = os.path.join(os.path.expanduser("~"), ".config")
    return os.path.join(folder, "tq4sim", f"token-{port}")


class StepFailed(Exception):
    """A step answered "fail: ..." (an expectation did not hold) or "error: ..."."""

    def __init__(self, step, answer):
        super().__init__(f"{step}: {answer}")
        self.step = step
        self.answer = answer


class Tq4Client:
    """One connection to the simulator. `where` is the socket's path or tcp:HOST:PORT."""

    def __init__(self, where, timeout=60.0, token=None):
        """Over TCP, token is the simulator's token; None reads it from its file (token_file)."""
        if where.startswith("tcp:"):
            host, _, port = where[4:].rpartition(":")
            if token is None:
                with open(token_file(port)) as held:
                    token = held.read().strip()
            self._sock = socket.create_connection((host.strip("[]"), int(port)), timeout=timeout)
        else:
            self._sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            self._sock.settimeout(timeout)
            self._sock.connect(where)
        self._file = self._sock.makefile("rb")
        if token is not None:
            try:
                self.step("auth " + token)
            except Exception:
                self.close()
                raise

    def close(self):
        self._file.close()
        self._sock.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def send(self, step):
        """Sends one step without waiting for its answer (see answer())."""
        self._sock.sendall(step.encode() + b"\n")

    def answer(self):
        """The next answer: (lines printed, last line). The last line is "ok", "fail: ..." or
        "error: ..."."""
        printed = []
        while True:
            raw = self._file.readline()
            if not raw:
                raise ConnectionError("the simulator closed the connection")
            line = raw.decode(errors="replace").rstrip("\n")
            if line == "ok" or line.startswith("fail: ") or line.startswith("error: "):
                return printed, line
            printed.append(line)

    def raw(self, step):
        """Sends a step and returns (lines printed, last line) without raising."""
        self.send(step)
        return self.answer()

    def step(self, step):
        """Sends a step, waits for its answer, returns the lines it printed; raises
        StepFailed unless the answer is "ok"."""
        printed, last = self.raw(step)
        if last != "ok":
            raise StepFailed(step, last)
        return printed

    def expect(self, what):
        """expect <field> <value>, expect screen <name>, ...: raises StepFailed when it does
        not hold."""
        self.step("expect " + what)

    def field(self, name):
        """The value of a field (GNow, CyclesPos, Panel.SliderZ, ...) as an integer."""
        line = self.step("print " + name)[-1]
        # "<name> <value> (pump N)"
        return int(line.split()[1], 0)

    def lcd(self):
        """The LCD: 64 strings of 114 '#' (lit) or '.' (unlit)."""
        return self.step("print lcd")[1:]


def main(argv):
    if len(argv) < 2 or argv[1] in ("-h", "--help"):
        print(__doc__.split("\n\n", 1)[0])
        print("usage: tq4client.py SOCKET|tcp:HOST:PORT [STEP ...]   (steps from standard input when none)")
        return 0 if len(argv) >= 2 else 2
    steps = argv[2:] or [line.rstrip("\n") for line in sys.stdin]
    status = 0
    try:
        sim = Tq4Client(argv[1])
    except (OSError, StepFailed) as error:
        print(f"tq4client: cannot use {argv[1]}: {error}", file=sys.stderr)
        return 2
    with sim:
        for step in steps:
            printed, last = sim.raw(step)
            for line in printed:
                print(line)
            print(last)
            if last != "ok":
                status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
