#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The simulator's control socket and live G input, through real sockets (offscreen window):
answers to good and bad steps; the same steps through the socket and in a scenario file end at
the same frame and state; a client's steps that only read are answered while another client's
wait runs; scripts piped through socat and nc with a half-close get every answer; misbehaving
clients (over-long lines, binary garbage, a client that stops reading, one that leaves
mid-wait, hundreds of connections, idle ones) get an error line, are held back or are closed
while the window goes on answering; TCP clients without the token and files outside the
folder are refused, also for another local user;
steps from the socket are recorded by --record; the socket file is private, a live one is
refused, a stale one replaced, and it is removed at exit; a live G feed of the recorded
aerobatic stream gives the cycle counts and maxima the runner's "play" of the same stream gives.

Usage: control_socket.py TQ4SIM TQ4-SCENARIO TOOLS_DIR
"""

import atexit
import os
import select
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import threading
import time

SIM, RUNNER, TOOLS = sys.argv[1], sys.argv[2], sys.argv[3]
sys.path.insert(0, TOOLS)
from tq4client import Tq4Client  # noqa: E402

WORK = tempfile.mkdtemp(prefix="tq4-socket-")
# The simulator writes its TCP token there, and the client reads it there.
os.environ["XDG_RUNTIME_DIR"] = WORK
ENV = dict(os.environ, QT_QPA_PLATFORM="offscreen")
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print(f"FAIL: {what}", file=sys.stderr)


STARTED = []


@atexit.register
def end_the_simulators_left():
    """A check that stops the script midway leaves no simulator running; and the script, ended
    in any way, leaves no file behind."""
    for process in STARTED:
        if process.poll() is None:
            process.kill()
            process.wait()
    shutil.rmtree(WORK, ignore_errors=True)


def start(*options):
    process = subprocess.Popen([SIM, *options], cwd=WORK, env=ENV, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True)
    STARTED.append(process)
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


def pump_of(line):
    """The window's pass an answer names: "... (pump N)"."""
    return int(line.rsplit("(pump ", 1)[1].rstrip(")"))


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


OPEN_FOLDER = os.path.join(WORK, "open-to-all")
os.mkdir(OPEN_FOLDER)
os.chmod(OPEN_FOLDER, 0o777)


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
        (["--listen", os.path.join(OPEN_FOLDER, "tq4.sock")], "no sticky bit"),
        (["--listen-idle", "0", "--listen", os.path.join(WORK, "idle.sock")], "--listen-idle takes"),
        (["--listen-folder", os.path.join(WORK, "no-such-folder"), "--listen", os.path.join(WORK, "f.sock")],
         "not a folder"),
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
        ("play no-such-profile.csv", [], "error: cannot read the profile"),
        ("snapshot shot.png", [], "ok"),
        # Files outside the simulator's folder are refused, and nothing of them is told.
        ("snapshot /etc/tq4-written.png", [], "error: '/etc/tq4-written.png' is outside the folder"),
        ("snapshot ../tq4-written.png", [], "error: "),
        ("expect lcd /etc/passwd", [], "error: '/etc/passwd' is outside the folder"),
        ("play /etc/passwd", [], "error: '/etc/passwd' is outside the folder"),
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
    check(not os.path.exists("/etc/tq4-written.png") and not os.path.exists(os.path.join(WORK, "..", "tq4-written.png")),
          "no snapshot is written outside the folder")
    with Tq4Client(path) as sim:
        before = sim.field("Panel.Pumps")
        sim.step("wait 7")
        after = sim.field("Panel.Pumps")
        check(before > 100 and after - before >= 8, f"Panel.Pumps counts the window's passes: {before}, {after}")

    # Two clients, a queue each: the second's print is answered while the first's wait runs;
    # the first's print waits for its own wait.
    with Tq4Client(path) as first, Tq4Client(path) as second:
        first.send("wait 40")
        time.sleep(0.05)
        second.send("print screen")
        time.sleep(0.05)
        first.send("print screen")
        second_answer = second.answer()
        # The first's wait still runs: nothing of the first has come yet.
        waiting = not select.select([first._sock], [], [], 0)[0]
        first_answers = [first.answer(), first.answer()]
        check(second_answer[1] == "ok" and waiting and first_answers[0] == ([], "ok") and
              first_answers[1][1] == "ok" and first_answers[1][0][0].startswith("CurrentScreen"),
              f"two clients: the second's print answered {second_answer} while the first waited ({waiting}), "
              f"then the first's {first_answers}")


    # Scripts piped through real tools, which half-close after their last line: every step
    # runs and every answer comes back before the connection closes. socat waits only 0.5 s
    # for answers after its input ends unless -t says otherwise.
    script = "print Panel.SliderY\nslider y 100\nslider y 200\nwait 5\nslider y 300\nprint Panel.SliderY\n"
    piped = subprocess.run(["socat", "-t", "30", "-", "UNIX-CONNECT:" + path], input=script,
                           capture_output=True, text=True, timeout=60)
    piped_lines = piped.stdout.splitlines()
    check(piped_lines[2:6] == ["ok"] * 4 and piped_lines[7:] == ["ok"] and
          piped_lines[6].startswith("Panel.SliderY 300 (pump ") and pump_of(piped_lines[6]) > pump_of(piped_lines[0]),
          f"socat with a half-close answered {piped.stdout!r} {piped.stderr!r}")
    with Tq4Client(path) as sim:
        check(sim.field("Panel.SliderY") == 300, "the whole script piped through socat ran")
        sim.step("slider y 2048")
    half = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    half.connect(path)
    half.sendall(b"key cw\nwait 3\nkey ccw\nwait 3\nprint screen\nexpect GNow 999")  # the last without its line end
    half.shutdown(socket.SHUT_WR)
    half.settimeout(20)
    received = b""
    while chunk := half.recv(4096):
        received += chunk
    half.close()
    lines = received.decode().splitlines()
    check(lines[:4] == ["ok"] * 4 and lines[4].startswith("CurrentScreen") and lines[5] == "ok" and
          lines[6].startswith("fail: expect GNow 999") and len(lines) == 7,
          f"a client that called shutdown(SHUT_WR) got {lines}")

    # Over-long lines: an error each, the rest of the line skipped, the next line served.
    with Tq4Client(path) as sim:
        sim._sock.sendall(b"x" * 10000 + b"\n" + b"y" * 200000 + b"\nprint Panel.SliderZ\n")
        answers = [sim.answer() for _ in range(3)]
        check(answers[0][1].startswith("error: the line is longer than 4096") and
              answers[1][1].startswith("error: the line is longer than 4096") and
              answers[2][1] == "ok" and answers[2][0][0].startswith(f"Panel.SliderZ {slider_z} (pump ") and
              pump_of(answers[2][0][0]) > 0,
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

    # A client that sends and stops reading is held back, not dropped: once it reads again it
    # gets every answer. Meanwhile the others are served.
    reader = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    reader.connect(path)
    reader.sendall(b"print lcd\n" * 300)
    time.sleep(4)
    still_answers(path, "a client that stopped reading (while it is connected)")
    reader.settimeout(20)
    answered = 0
    with reader.makefile("rb") as answers_in:
        for raw in answers_in:
            if raw == b"ok\n":
                answered += 1
                if answered == 300:
                    break
    reader.close()
    check(answered == 300, f"a client that read late got {answered} of its 300 answers")

    # One connection pipelining thousands of lines while reading all the time gets every answer.
    pipelining = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    pipelining.connect(path)
    pipelining.settimeout(30)
    count = 20000
    lines_out = b"".join(b"frobnicate %d\n" % i if i % 3 else b"print GNow\n" for i in range(count))
    sender = threading.Thread(target=pipelining.sendall, args=(lines_out,))
    sender.start()
    got = 0
    try:
        with pipelining.makefile("rb") as answers_in:
            for raw in answers_in:
                if raw == b"ok\n" or raw.startswith(b"error: "):
                    got += 1
                    if got == count:
                        break
    except OSError as error:
        check(False, f"the pipelining client was cut off after {got} answers: {error}")
    sender.join()
    pipelining.close()
    check(got == count, f"a pipelining client that reads got {got} of {count} answers")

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


def tcp_needs_the_token(port):
    """Without the token every line is refused; nc -N with it runs a whole script."""
    token_path = os.path.join(WORK, "tq4sim", f"token-{port}")
    check(stat.S_IMODE(os.stat(token_path).st_mode) == 0o600, "the token file is for the user alone")
    with open(token_path) as held:
        token = held.read().strip()
    refused = subprocess.run(["nc", "-N", "127.0.0.1", str(port)], input="print screen\nauth 0123\nsnapshot x.png\n",
                             capture_output=True, text=True, timeout=30)
    lines = refused.stdout.splitlines()
    check(len(lines) == 3 and lines[0].startswith("error: send 'auth TOKEN' first") and lines[1] == "error: wrong token"
          and lines[2].startswith("error: send 'auth TOKEN' first"), f"a client without the token got {lines}")
    script = f"auth {token}\nprint Panel.SliderZ\nslider z 1000\nwait 5\nslider z 1200\nprint Panel.SliderZ\n"
    piped = subprocess.run(["nc", "-N", "127.0.0.1", str(port)], input=script, capture_output=True, text=True,
                           timeout=60)
    lines = piped.stdout.splitlines()
    check(len(lines) == 8 and lines[0] == "ok" and lines[1].startswith("Panel.SliderZ ") and
          lines[3:6] == ["ok"] * 3 and lines[6].startswith("Panel.SliderZ 1200 (pump ") and
          pump_of(lines[6]) >= pump_of(lines[1]),
          f"nc -N with the token answered {lines} {piped.stderr!r}")

    # Another local user: cannot read the token, is refused without it, and no file is written.
    if os.geteuid() != 0 or not shutil.which("setpriv"):
        print("SKIP: another local user needs root and setpriv; the second-user check did not run")
        return
    other = ("import socket,sys\n"
             "try:\n    open(sys.argv[1]).read(); print('token read')\nexcept OSError: print('token unreadable')\n"
             "s=socket.create_connection(('127.0.0.1',int(sys.argv[2])),timeout=20)\n"
             "s.sendall(b'print screen\\nsnapshot /tmp/tq4-by-other.png\\n'); s.shutdown(socket.SHUT_WR)\n"
             "d=b''\n"
             "while c:=s.recv(4096): d+=c\n"
             "print(d.decode(),end='')\n")
    # The system's Python: another user may not reach this one's (under root's home, say).
    python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
    intruder = subprocess.run(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", python, "-c",
                               other, token_path, str(port)], capture_output=True, text=True, timeout=60)
    lines = intruder.stdout.splitlines()
    check(len(lines) == 3 and lines[0] == "token unreadable" and
          all(line.startswith("error: send 'auth TOKEN' first") for line in lines[1:]),
          f"another user (uid 65534) got {lines} {intruder.stderr!r}")
    check(not os.path.exists("/tmp/tq4-by-other.png"), "another user wrote no file")
    if os.path.exists("/tmp/tq4-by-other.png"):
        os.unlink("/tmp/tq4-by-other.png")


def idle_clients_and_the_socket_file():
    """With --listen-idle 2: an idle client is told and closed, one that reads none of its
    answers is dropped, and idle connections do not hold the client limit. A socket file
    another program put in the simulator's place is left alone at exit."""
    folder = os.path.join(WORK, "private")
    os.mkdir(folder, 0o700)
    path = os.path.join(folder, "idle.sock")
    # A live feed open to the network is warned about.
    process = start("--listen", path, "--listen-idle", "2", "--g-from", "udp:0.0.0.0:0", "--listen-folder", folder)
    wait_for_socket(path, process)
    # --listen-folder: files there are read, those beside it are not, relative names start there.
    for name, where in (("inside.csv", folder), ("outside.csv", WORK)):
        with open(os.path.join(where, name), "w") as profile:
            profile.write("g\n1.0\n")
    with Tq4Client(path) as sim:
        inside = sim.raw("play inside.csv")[1]
        outside = sim.raw("play ../outside.csv")[1]
    check(inside.startswith("error: play inside.csv: the instrument is off"), f"a profile in the folder: {inside}")
    check(outside.startswith("error: '") and "outside.csv' is outside the folder" in outside,
          f"a profile beside the folder: {outside}")
    quiet = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    quiet.connect(path)
    quiet.settimeout(10)
    told = b""
    try:
        while chunk := quiet.recv(4096):
            told += chunk
    except OSError:
        pass
    quiet.close()
    check(told.startswith(b"error: idle for 2 s; closing"), f"an idle client was told {told!r}")

    deaf = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    deaf.connect(path)
    deaf.sendall(b"print lcd\n" * 300)
    crowd = []
    for _ in range(70):
        client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        client.connect(path)
        crowd.append(client)
    time.sleep(5)
    deaf.settimeout(10)
    dropped = False
    try:
        while deaf.recv(1 << 16):
            pass
        dropped = True
    except OSError:
        dropped = True
    except TimeoutError:
        pass
    deaf.close()
    check(dropped, "a client that reads none of its answers is dropped after the idle time")
    still_answers(path, "70 idle connections (closed after the idle time)")
    for client in crowd:
        client.close()

    # Another program's socket in the simulator's place stays at exit.
    os.rename(path, path + ".moved")
    planted = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    planted.bind(path)
    status, _, err = stop(process)
    check(status == 0, f"the idle simulator ended with status {status}: {err}")
    check("warning: --g-from udp:0.0.0.0:" in err and "beyond this computer" in err,
          f"a feed bound to 0.0.0.0 is warned about: {err!r}")
    check(os.path.exists(path), "a socket file that is not the simulator's is not removed at exit")
    planted.close()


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
    tcp_needs_the_token(tcp)
    status, _, err = stop(process)
    check(status == 0, f"the simulator with a live feed ended with status {status}: {err}")


options_are_refused()
session_and_bad_clients()
idle_clients_and_the_socket_file()
stale_socket_is_replaced()
live_feed_over_tcp()
if failures:
    print(f"control_socket: {len(failures)} failed", file=sys.stderr)
    sys.exit(1)
print("control_socket: all passed")
