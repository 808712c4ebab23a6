#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The simulator's control socket and live G input, through real sockets (offscreen window):
answers to good and bad steps; the same steps through the socket and in a scenario file end at
the same frame and state; two clients are served in the order their lines arrive; misbehaving
clients (over-long lines, binary garbage, a client that never reads, one that leaves mid-wait,
hundreds of connections) get an error line or are dropped while the window goes on answering;
steps from the socket are recorded by --record; the socket file is private, a live one is
refused, a stale one replaced, and it is removed at exit; a live G feed of the recorded
aerobatic stream gives the cycle counts and maxima the runner's "play" of the same stream gives.

Usage: control_socket.py TQ4SIM TQ4-SCENARIO TOOLS_DIR
"""

import os
import selectors
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import time

SIM, RUNNER, TOOLS = sys.argv[1], sys.argv[2], sys.argv[3]
sys.path.insert(0, TOOLS)
from tq4client import Tq4Client  # noqa: E402

WORK = tempfile.mkdtemp(prefix="tq4-socket-")
ENV = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=WORK)
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print(f"FAIL: {what}", file=sys.stderr)


def start(*options):
    process = subprocess.Popen([SIM, *options], cwd=WORK, env=ENV, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True)
    return process


def wait_for_socket(path, process, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise SystemExit(f"the simulator ended early: {process.communicate()[1]}")
        try:
            with Tq4Client(path, timeout=10) as sim:
                if sim.raw("")[1] == "ok":
                    return
        except OSError:
            time.sleep(0.1)
    raise SystemExit("the simulator did not answer on " + path)


def stop(process):
    process.send_signal(signal.SIGTERM)
    try:
        out, err = process.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        process.kill()
        raise SystemExit("the simulator did not end on SIGTERM")
    return process.returncode, out, err


def still_answers(where, what):
    """The window answers a fresh client promptly after a bad client."""
    began = time.monotonic()
    try:
        with Tq4Client(where, timeout=10) as sim:
            printed, last = sim.raw("print screen")
        check(last == "ok" and printed and printed[0].startswith("CurrentScreen"),
              f"after {what}: the window answered {printed} {last}")
        check(time.monotonic() - began < 5, f"after {what}: the answer took {time.monotonic() - began:.1f} s")
    except OSError as error:
        check(False, f"after {what}: no answer ({error})")


def runner_prints(steps, name):
    """Plays the steps in the runner; returns (LCD lines, {field: value})."""
    path = os.path.join(WORK, name)
    with open(path, "w") as scenario:
        scenario.write("\n".join(steps) + "\n")
    result = subprocess.run([RUNNER, path], cwd=WORK, env=ENV, capture_output=True, text=True)
    check(result.returncode == 0, f"the runner played {name}: {result.stdout}{result.stderr}")
    lines = result.stdout.splitlines()
    frame, fields = [], {}
    for index, line in enumerate(lines):
        if ": LCD at pump" in line:
            frame = lines[index + 1:index + 65]
        elif line.startswith(path + ":"):
            words = line.split(": ", 1)[1].split()
            if words[0] == "CurrentScreen":
                fields["screen"] = words[1].rstrip(",")
            elif len(words) >= 3 and words[2].startswith("(pump"):
                fields[words[0]] = int(words[1], 0)
    return frame, fields


def socket_prints(sim, fields):
    values = {name: sim.field(name) for name in fields}
    values["screen"] = sim.step("print screen")[0].split()[1].rstrip(",")
    return sim.lcd(), values


FIELDS = ["GNow", "TempMax", "TempMin", "Cursor", "Panel.SliderY", "Panel.SliderZ", "Panel.Led"]
FLOW = ["button on", "wait 100", "slider z 1248", "wait 30", "preset Left", "wait 30", "preset 1G",
        "wait 30", "key select", "wait 10", "key cw", "wait 10", "key cw", "wait 10"]


def options_are_refused():
    plain = os.path.join(WORK, "plain-file")
    open(plain, "w").close()
    cases = [
        (["--listen"], "takes a socket path"),
        (["--listen", plain], "not a socket"),
        (["--listen", "tcp:0.0.0.0:5555"], "loopback"),
        (["--listen", "tcp:192.168.1.1:5555"], "loopback"),
        (["--listen", "tcp:127.0.0.1"], "tcp:ADDRESS:PORT"),
        (["--listen", "tcp:127.0.0.1:99999"], "tcp:ADDRESS:PORT"),
        (["--g-from", "5500"], "udp:PORT"),
        (["--g-from", "udp:port"], "udp:PORT"),
        (["--g-from", "udp:nowhere:5500"], "not an IP address"),
        (["--listen", os.path.join(WORK, "x" * 120)], "longer than"),
    ]
    for options, words in cases:
        result = subprocess.run([SIM, *options], cwd=WORK, env=ENV, capture_output=True, text=True, timeout=60)
        check(result.returncode == 2 and words in result.stderr,
              f"{options}: status {result.returncode}, {result.stderr.strip()!r}, wanted 2 and '{words}'")


def session_and_bad_clients():
    path = os.path.join(WORK, "tq4.sock")
    record = os.path.join(WORK, "session.scn")
    sim_process = start("--listen", path, "--record", record)
    wait_for_socket(path, sim_process)
    check(stat.S_IMODE(os.lstat(path).st_mode) == 0o600,
          f"the socket is for the user alone: mode {oct(stat.S_IMODE(os.lstat(path).st_mode))}")

    # A second simulator on the same path is refused before its window opens.
    second = subprocess.run([SIM, "--listen", path], cwd=WORK, env=ENV, capture_output=True, text=True, timeout=60)
    check(second.returncode == 2 and "another program is listening" in second.stderr,
          f"a live socket: status {second.returncode}, {second.stderr.strip()!r}")

    # The same flow through the socket and in a scenario file.
    with Tq4Client(path) as sim:
        for step in FLOW:
            sim.step(step)
        frame, values = socket_prints(sim, FIELDS)
    file_frame, file_values = runner_prints(FLOW + ["print lcd", "print screen"] + [f"print {f}" for f in FIELDS],
                                            "flow.scn")
    check(len(frame) == 64 and frame == file_frame, "the flow through the socket ends at the runner's frame")
    check(values == file_values, f"the flow's state: socket {values}, runner {file_values}")

    # Answers: ok, fail:, error:, printed lines before ok.
    screen = values["screen"]
    slider_z = values["Panel.SliderZ"]
    answers = [
        (f"expect screen {screen}", [], "ok"),
        ("expect GNow 99", [], "fail: expect GNow 99: GNow is"),
        ("frobnicate", [], "error: unknown step 'frobnicate'"),
        ("wait 0", [], "error: wait takes a number of passes"),
        ("print Panel.SliderZ", [f"Panel.SliderZ {slider_z} "], "ok"),
        ("", [], "ok"),
        ("   # a comment", [], "ok"),
        ("expect lcd", [], "error: "),
        ("record clip.gif", [], "error: 'record' works in scenario files only"),
        ("play no-such-profile.csv", [], "error: "),
        ("snapshot shot.png", [], "ok"),
        ("keys cw ccw", [], "ok"),
        ("wait 5", [], "ok"),
        (f"slider z {slider_z}\r", [], "ok"),
    ]
    with Tq4Client(path) as sim:
        for step, printed_start, last_start in answers:
            printed, last = sim.raw(step)
            check(last.startswith(last_start) and len(printed) == len(printed_start) and
                  all(p.startswith(s) for p, s in zip(printed, printed_start)),
                  f"'{step}' answered {printed} {last!r}, wanted {printed_start} {last_start!r}...")
    check(os.path.getsize(os.path.join(WORK, "shot.png")) > 0, "the snapshot is written in the simulator's folder")
    with Tq4Client(path) as sim:
        before = sim.field("Panel.Pumps")
        sim.step("wait 7")
        after = sim.field("Panel.Pumps")
        check(before > 100 and after - before >= 8, f"Panel.Pumps counts the window's passes: {before}, {after}")

    # Two clients: one queue, served in the order the lines arrive.
    with Tq4Client(path) as first, Tq4Client(path) as second:
        first.send("wait 40")
        time.sleep(0.05)
        second.send("print screen")
        time.sleep(0.05)
        first.send("print screen")
        order = []
        chooser = selectors.DefaultSelector()
        chooser.register(first._sock, selectors.EVENT_READ, "first")
        chooser.register(second._sock, selectors.EVENT_READ, "second")
        pending = {"first": 2, "second": 1}
        deadline = time.monotonic() + 20
        while any(pending.values()) and time.monotonic() < deadline:
            for key, _ in chooser.select(timeout=1):
                who = key.data
                client = first if who == "first" else second
                client.answer()
                pending[who] -= 1
                order.append(who)
                if not pending[who]:
                    chooser.unregister(key.fileobj)
        check(order == ["first", "second", "first"], f"two clients' answers came in the order {order}")

    # Over-long lines: an error each, the rest of the line skipped, the next line served.
    with Tq4Client(path) as sim:
        sim._sock.sendall(b"x" * 10000 + b"\n" + b"y" * 200000 + b"\nprint Panel.SliderZ\n")
        answers = [sim.answer() for _ in range(3)]
        check(answers[0][1].startswith("error: the line is longer than 4096") and
              answers[1][1].startswith("error: the line is longer than 4096") and
              answers[2] == ([f"Panel.SliderZ {slider_z} (pump 0)"], "ok"),
              f"over-long lines were answered {answers}")
    still_answers(path, "over-long lines")

    # Binary garbage: every line of it an error, then the same client is served.
    garbage = bytes(range(256)) * 8 + bytes(range(255, -1, -1)) * 4
    with Tq4Client(path) as sim:
        sim._sock.sendall(garbage + f"\nexpect Panel.SliderZ {slider_z}\n".encode())
        lines = garbage.count(b"\n") + 1
        answers = [sim.answer()[1] for _ in range(lines)]
        check(all(a.startswith("error: ") for a in answers), f"garbage lines were answered {set(answers)}")
        check(sim.answer()[1] == "ok", "the client sending garbage is served afterwards")
    still_answers(path, "binary garbage")

    # A client that sends and never reads is dropped once its unread answers pile up.
    reader = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    reader.connect(path)
    reader.sendall(b"print lcd\n" * 300)
    time.sleep(8)
    still_answers(path, "a client that never reads (while it is connected)")
    reader.settimeout(10)
    dropped = False
    try:
        while True:
            if not reader.recv(1 << 16):
                dropped = True
                break
    except TimeoutError:
        pass  # answers stopped coming but the connection stayed open
    except OSError:
        dropped = True  # reset by the simulator
    reader.close()
    check(dropped, "a client that never reads is dropped")
    still_answers(path, "a client that never reads")

    # A client that leaves in the middle of a long wait: the queue goes on at once.
    leaving = Tq4Client(path)
    leaving.send("wait 1000000")
    time.sleep(0.3)
    leaving.close()
    still_answers(path, "a client that left mid-wait")

    # Hundreds of connections at once: 64 served, the rest told and closed.
    crowd = []
    for _ in range(200):
        client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        client.connect(path)
        crowd.append(client)
    time.sleep(2)
    refused = 0
    for client in crowd:
        client.settimeout(0.05)
        try:
            if client.recv(200).startswith(b"error: too many clients"):
                refused += 1
        except OSError:
            pass
    check(refused == 200 - 64, f"{refused} of 200 connections were refused, wanted {200 - 64}")
    for client in crowd[:100]:
        client.close()
    time.sleep(1)
    still_answers(path, "200 connections (the first 100 closed)")
    for client in crowd[100:]:
        client.close()
    with Tq4Client(path) as sim:
        sim.step("key f1")
        sim.step("wait 10")
        # OFF answers once the instrument has gone off; a wait then cannot be played.
        check(sim.raw("button off")[1] == "ok", "button off answers ok")
        check(sim.raw("wait 2")[1].startswith("error: wait 2: the instrument is off"), "a wait while off is refused")
        sim.step("button on")
        sim.step("wait 100")

    status, _, err = stop(sim_process)
    check(status == 0, f"SIGTERM ended the listening simulator with status {status}: {err}")
    check(not os.path.exists(path), "the socket file is removed at exit")
    with open(record) as recorded:
        text = recorded.read()
    check("key select" in text and "slider z 1248" in text and "key f1" in text,
          "steps from the socket are recorded like clicks")
    replay = subprocess.run([RUNNER, record], cwd=WORK, env=ENV, capture_output=True, text=True)
    check(replay.returncode == 0, f"the recording of the socket session replays: {replay.stdout}{replay.stderr}")


def stale_socket_is_replaced():
    """A stale socket file is replaced; a play in the window goes on beside the socket, and a
    wait cut short by OFF (the play's) is answered with an error."""
    path = os.path.join(WORK, "stale.sock")
    dead = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    dead.bind(path)
    dead.close()  # the file stays, nobody listens
    play = os.path.join(WORK, "switch_off.scn")
    with open(play, "w") as scenario:
        scenario.write("button on\nwait 150\nbutton off\n")
    process = start("--listen", path, "--play", play)
    wait_for_socket(path, process)
    time.sleep(0.5)
    with Tq4Client(path) as sim:
        check(sim.raw("wait 100000")[1] == "error: the instrument was switched off before the step was over",
              "a wait cut short by OFF is answered with an error")
        check(sim.raw("expect screen ScreenMain")[1] == "ok", "the window answers after the play switched it off")
    status, _, err = stop(process)
    check(status == 0 and not os.path.exists(path), f"a stale socket is replaced: {status} {err}")


def free_port(kind):
    probe = socket.socket(socket.AF_INET, kind)
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


def live_feed_over_tcp():
    stream = os.path.join(TOOLS, "flightgear", "aerobatics.txt")
    profile = os.path.join(WORK, "aerobatics.csv")
    subprocess.run([sys.executable, os.path.join(TOOLS, "tq4replay.py"), stream, "--profile", profile], check=True)
    fields = ["CyclesPos", "CyclesNeg", "TempMax", "TempMin", "MaxPos", "MaxNeg", "GNow"]
    _, expected = runner_prints(["button on", "wait 100", f"play {profile}", "wait 30"] +
                                [f"print {f}" for f in fields], "flight.scn")

    tcp, udp = free_port(socket.SOCK_STREAM), free_port(socket.SOCK_DGRAM)
    where = f"tcp:127.0.0.1:{tcp}"
    process = start("--listen", where, "--g-from", f"udp:{udp}")
    deadline = time.monotonic() + 30
    while True:
        try:
            sim = Tq4Client(where)
            break
        except OSError:
            if time.monotonic() > deadline or process.poll() is not None:
                raise SystemExit("the simulator did not listen on " + where)
            time.sleep(0.1)
    with sim:
        sim.step("button on")
        sim.step("wait 100")
        # Datagrams that are not values are counted and ignored.
        junk = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        for datagram in [b"", b"abc", b"1.0,", b"nan", b"1e999", b"\x00\xff", b"9" * 100]:
            junk.sendto(datagram, ("127.0.0.1", udp))
        junk.close()
        subprocess.run([sys.executable, os.path.join(TOOLS, "tq4replay.py"), stream, f"udp:{udp}"], check=True)
        sim.step("wait 30")
        values = {name: sim.field(name) for name in fields}
        sim.step("expect Panel.SliderY 2048")
        # Beyond +5.12 g the Z slider stops at its end, as a dragged one does.
        feeder = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        feeder.sendto(b"7.5\n", ("127.0.0.1", udp))
        sim.step("wait 3")
        check(sim.field("Panel.SliderZ") == 0, "7.5 g stops the Z slider at 0")
        feeder.sendto(b"1000, 3000", ("127.0.0.1", udp))
        sim.step("wait 3")
        check((sim.field("Panel.SliderY"), sim.field("Panel.SliderZ")) == (1000, 3000), "y,z counts move both sliders")
        feeder.close()
    expected.pop("screen", None)
    check(values == expected, f"the live feed of the stream gives {values}; the runner's play gives {expected}")
    status, _, err = stop(process)
    check(status == 0, f"the simulator with a live feed ended with status {status}: {err}")


options_are_refused()
session_and_bad_clients()
stale_socket_is_replaced()
live_feed_over_tcp()
if failures:
    print(f"control_socket: {len(failures)} failed", file=sys.stderr)
    sys.exit(1)
print("control_socket: all passed")
