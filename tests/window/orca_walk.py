#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A first lesson heard through Orca: the simulator on an Xvfb of its own, Orca (Debian's,
with speech-dispatcher speaking through espeak-ng into ALSA's null device) on the same
D-Bus session and accessibility bus, the keyboard only (xdotool). After each key the test
waits for what Orca speaks (its debug log's SPEECH OUTPUT lines) and checks the words and
how long they took; on one screen it reviews the whole window with Orca's flat review
(the desktop layout's keypad keys) and checks that the LCD's lines are read, in order.
Prints the transcript with each announcement's delay after its key.

With --lang fr, the walk of a French user: Orca and the window on a French desktop, the
window started with --lang fr, the instrument set to LANG FRANCAIS with its keys, Orca's
voice espeak-ng's French one for every word (checked in its log).

Usage (under dbus-run-session): orca_walk.py TQ4SIM [MAX_DELAY_SECONDS] [--lang fr]"""
import datetime
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from xvfb import Xvfb

TITLE = "Corvane Meridel TQ-4"
# Orca's debug file written line by line, so the test reads it as Orca speaks.
ORCA_LINE_BUFFERED = """
import builtins, runpy, sys
target = sys.argv[1]
plain_open = builtins.open
def line_buffered(name, mode="r", *args, **kwargs):
    if name == target and "w" in mode:
        return plain_open(name, mode, buffering=1)
    return plain_open(name, mode, *args, **kwargs)
builtins.open = line_buffered
sys.argv = ["orca", "--debug-file", target]
runpy.run_path("/usr/bin/orca", run_name="__main__")
"""
SPEECHD_CONF = """LogLevel 3
LogDir "default"
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
"""
# One utterance: its voice is a dictionary, or a list of them where Orca speaks a line of
# text (flat review); a line's own newline carries the utterance over two lines of the log.
SPOKEN = re.compile(r"^(\d\d):(\d\d):(\d\d\.\d+) - SPEECH OUTPUT: '(.*?)' ?(\{.*\}|\[.*\])?$", re.S)
SPOKEN_START = re.compile(r"^\d\d:\d\d:\d\d\.\d+ - SPEECH OUTPUT: '")
# The language speech-dispatcher was set to as Orca spoke.
SPEECHD_LANGUAGE = re.compile(r"^\s*SD rate \S+, pitch \S+, volume \S+, language (\S+)")
# Orca's flat review, desktop layout: the line above, the current line, the line below.
REVIEW_ABOVE, REVIEW_BELOW = "KP_Home", "KP_Page_Up"
# Lines of the window above and below any line: enough presses to reach either end.
REVIEW_PRESSES = 26

# The walk: a key, the words Orca is to speak for it (a pattern), and what is not to be
# heard meanwhile. None: the key's speech is not checked (a focus move on the way).
WALK = [
    # The instrument off: how soon Orca follows the focus in a window that waits for events.
    ("Tab", r"OFF push button", "Tab to OFF, the instrument off"),
    ("shift+Tab", r"ON push button", "back to ON"),
    ("space", r"KELVANE AERO TQ-4 1\.06.*", "ON: the splash, its finished names"),
    (None, r"Main display, [+-]\d+\.\d g, bar scale 6 g, .*cycles \d+ and \d+(\. LED dark red)?", "then the main display"),
    ("Tab", r"OFF push button", "Tab to OFF"),
    ("Tab", r"GForce Y slider.*", "Tab to the GForce Y slider"),
    ("End", r"G alarm: the next key only acknowledges it", "the slider to its end: the alarm"),
    (None, r"[+-]\d+\.\d g\b.*", "the reading once the hand rests"),
    ("Return", r"G alarm acknowledged", "a key acknowledges the alarm"),
    ("Tab", r"GForce Z slider.*", "Tab to GForce Z"),
    ("Tab", r"1G push button", "Tab to the 1G preset"),
    ("space", r"[+-]\d+\.\d g\b.*", "1G pressed: the reading, once"),
    ("Return", r"MAIN MENU, EXIT MENU", "the knob: the main menu"),
    ("ctrl+Right", r"DISPLAY SETUP", "turned: the next item"),
    ("ctrl+Right", r"G-FORCE SETUP", "and the next"),
    ("Return", r"GFORCE SETUP, \*\*\* DONE \*\*\*, selected", "G-force setup"),
    ("ctrl+Right", r"GF SPAN: \d+g, selected", "the span row"),
    ("ctrl+Right", r"CYCLE \+:\+5\.0g, selected", "the positive limit's row"),
    ("Return", r"CYCLE \+: ?\+5\.0g, editing", "editing it"),
    ("ctrl+Right", r"CYCLE \+: ?\+5\.1g, editing", "a limit changed"),
    ("Return", r"CYCLE \+:\+5\.1g, selected", "done editing"),
    ("F1", r"GF SPAN: \d+g, selected", "up a row"),
    ("F1", r"\*\*\* DONE \*\*\*, selected", "up to DONE"),
    ("Return", r"MAIN MENU, .*", "back to the main menu"),
    ("ctrl+Left", r"DISPLAY SETUP", "to display setup"),
    ("Return", r"DISP SETUP, \*\*\* DONE \*\*\*, selected", "display setup"),
    # Orca's flat review of the window: the LCD's lines among the controls', top to bottom.
    ("review", [r"DISP SETUP", r"\*\*\* DONE \*\*\*, selected", r"ADJ CONTRAST", r"BACKLIGHT: \w+", r"LANG: ENGLISH"],
     "the flat review reads the LCD's lines"),
    ("F2", r"ADJ CONTRAST, selected", "down a row"),
    ("F2", r"BACKLIGHT: \w+, selected", "and again"),
    ("F2", r"LANG: ENGLISH, selected", "the language row"),
    ("Return", r"LANG: ?ENGLISH, editing", "editing the language"),
    ("ctrl+Right", r"CONFIG AFFICH, LANG: ?FRANCAIS, editing", "French"),
    ("ctrl+Right", r"DISP SETUP, LANG: ?ENGLISH, editing", "and back to English"),
    ("Return", r"LANG: ENGLISH, selected", "done editing"),
    ("F1 F1 F1", r"\*\*\* DONE \*\*\*, selected", "up to DONE"),
    ("Return", r"MAIN MENU, .*", "back to the main menu"),
    ("ctrl+Right", r"G-FORCE SETUP", "to G-force setup"),
    ("Return", r"GFORCE SETUP, \*\*\* DONE \*\*\*, selected", "G-force setup"),
    ("F2 F2 F2 F2 F2", r".*CODE.*selected.*", "down to the code row"),
    ("Return", r"ENTER CURRENT CODE, 0 0 0 0, digit 1 of 4: 0", "the code lock: the current code asked for, its title whole"),
    ("ctrl+Right", r"digit 1 of 4: 1", "a digit set"),
    ("Return", r"digit 2 of 4: 0", "the next digit"),
]


# The window's controls as Orca names them (the window's catalogue names them in its
# language), and Orca's own words for their roles in its language: one place to change either.
CONTROLS = {
    "en": {"ON": "ON", "OFF": "OFF", "GForce Y": "GForce Y", "GForce Z": "GForce Z", "1G": "1G"},
    "fr": {"ON": "ON", "OFF": "OFF", "GForce Y": "Accél. Y", "GForce Z": "Accél. Z", "1G": "1G"},
}
ROLES = {
    "en": {"button": "push button", "slider": "slider", "screen reader on": "Screen reader on"},
    "fr": {"button": "push button|bouton poussoir", "slider": "slider|glissière", "screen reader on": "Lecteur d.écran activé"},
}

# The French user's walk: their window, the instrument set to French with its keys, the code
# lock's new code asked for (its two-row title said whole).
def french_walk(controls, roles):
    button = r"(%s)" % roles["button"]
    return [
        ("Tab", r"%s %s.*" % (controls["OFF"], button), "Tab to OFF, the instrument off"),
        ("shift+Tab", r"%s %s.*" % (controls["ON"], button), "back to ON"),
        ("space", r"KELVANE AERO TQ-4 1\.06.*", "ON: the splash, its finished names"),
        (None, r"Affichage principal, [+-]\d+\.\d g, échelle de la barre 6 g, .*cycles \d+ et \d+(\. LED rouge foncé)?",
         "then the main display, in French"),
        ("Return", r"MAIN MENU, EXIT MENU", "the knob: the main menu, the LCD still English"),
        ("ctrl+Right", r"DISPLAY SETUP", "turned: the next item"),
        ("Return", r"DISP SETUP, \*\*\* DONE \*\*\*, sélectionné", "display setup"),
        ("F2 F2 F2", r"LANG: ENGLISH, sélectionné", "down to the language row"),
        ("Return", r"LANG: ?ENGLISH, en modification", "editing the language"),
        ("ctrl+Right", r"CONFIG AFFICH, LANG: ?FRANCAIS, en modification", "the LCD in French"),
        ("Return", r"LANG: FRANCAIS, sélectionné", "done editing"),
        ("review", [r"CONFIG AFFICH", r"\*\*\* FINI \*\*\*", r"REG CONTRAST", r"LUMIERE: \w+",
                    r"LANG: FRANCAIS, sélectionné"], "the flat review reads the French LCD's lines"),
        ("F1 F1 F1", r"\*\*\* FINI \*\*\*, sélectionné", "up to FINI"),
        ("Return", r"MENU PRIN, .*", "back to the main menu"),
        ("ctrl+Right", r"CONFIG FORCE-G", "to the G-force setup"),
        ("Return", r"CONFIG FORCEG, \*\*\* FINI \*\*\*, sélectionné", "G-force setup"),
        ("F2 F2 F2 F2 F2", r"CODE RAZ MAX FG, sélectionné", "down to the code row"),
        ("Return", r"ENTRER CODE ACTUEL, 0 0 0 0, chiffre 1 sur 4 : 0", "the current code asked for, its title whole"),
        ("Return", r"chiffre 2 sur 4 : 0", "the next digit"),
        ("Return Return", r"chiffre 4 sur 4 : 0", "the last digit"),
        ("Return", r"ENTRER NOUVEAU CODE, 0 0 0 0, chiffre 1 sur 4 : 0", "the code taken: the new code asked for"),
        ("ctrl+Right", r"chiffre 1 sur 4 : 1", "a digit set"),
    ]


def fail(message):
    raise SystemExit("orca_walk: " + message)


class Orca:
    """Orca's debug log, read as it grows."""

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.spoken = []  # (time, words)
        self.languages = []  # (index of the utterance it followed, speech-dispatcher's language)
        self.pending = None  # an utterance whose text goes on in the next line

    def read(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as log:
                log.seek(self.offset)
                text = log.read()
        except FileNotFoundError:
            return
        end = text.rfind("\n")
        if end < 0:
            return
        self.offset += len(text[:end + 1].encode("utf-8", errors="replace"))
        for line in text[:end].split("\n"):
            if self.pending is not None:
                line = self.pending + "\n" + line.lstrip()
                self.pending = None
            elif SPOKEN_START.match(line) is None:
                language = SPEECHD_LANGUAGE.match(line)
                if language:
                    self.languages.append((len(self.spoken), language.group(1)))
                continue
            match = SPOKEN.match(line)
            if match is None:
                # The utterance ends in a later line of the log.
                if line.count("\n") < 4:
                    self.pending = line
                continue
            h, m, s, words, _ = match.groups()
            today = datetime.datetime.now()
            at = today.replace(hour=int(h), minute=int(m), second=0, microsecond=0) + \
                datetime.timedelta(seconds=float(s))
            self.spoken.append((at.timestamp(), words.strip()))

    def wait_for(self, pattern, since, timeout):
        end = time.time() + timeout
        while time.time() < end:
            self.read()
            for at, words in self.spoken:
                if at >= since and re.fullmatch(pattern, words.rstrip(".")):
                    return at, words
            time.sleep(0.05)
        return None


def stop(proc, name):
    if proc is None or proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        print("orca_walk: %s did not end on SIGTERM; killed" % name)
        proc.kill()
        proc.wait()


def start_speech_dispatcher(env, runtime):
    """speech-dispatcher, started as Orca would start it, but in the C locale: it refuses to
    start in a locale the machine has not generated (a test machine may have none but C),
    and its language is Orca's to set for each utterance anyway."""
    socket_path = os.path.join(runtime, "speech-dispatcher", "speechd.sock")
    started = subprocess.run(["speech-dispatcher", "--spawn", "--communication-method", "unix_socket",
                              "--socket-path", socket_path], env=dict(env, LANG="C.UTF-8"),
                             capture_output=True, text=True, timeout=30)
    if started.returncode != 0:
        fail("speech-dispatcher did not start: %s" % started.stderr.strip())


def stop_speech_dispatcher(folder):
    """speech-dispatcher, spawned by Orca's client for this test's socket, is ended by its
    process id (found by the socket path, which is this test's own folder)."""
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                cmdline = f.read().decode(errors="replace")
        except OSError:
            continue
        if "speech-dispatcher" in cmdline and folder in cmdline:
            try:
                os.kill(int(pid), signal.SIGKILL)
            except OSError:
                pass


def main():
    args = sys.argv[1:]
    language = "en"
    if len(args) >= 2 and args[-2] == "--lang":
        language = args[-1]
        args = args[:-2]
    if len(args) not in (1, 2) or language not in CONTROLS:
        fail("usage: orca_walk.py TQ4SIM [MAX_DELAY_SECONDS] [--lang fr]")
    sim = os.path.abspath(args[0])
    max_delay = float(args[1]) if len(args) == 2 else 0.3
    controls, roles = CONTROLS[language], ROLES[language]
    steps = WALK if language == "en" else french_walk(controls, roles)
    # A French user's desktop: Orca takes its voice's language (espeak-ng's French) and its
    # own words from it; the window is started in French as well.
    desktop = "C.UTF-8" if language == "en" else "fr_FR.UTF-8"
    sim_args = [] if language == "en" else ["--lang", language]
    for tool in ["/usr/bin/orca", "speech-dispatcher", "Xvfb", "xdotool"]:
        if shutil.which(tool) is None:
            fail("%s is not installed (scripts/install-deps)" % tool)
    folder = tempfile.mkdtemp(prefix="tq4-orca-")
    home = os.path.join(folder, "home")
    runtime = os.path.join(folder, "run")
    config = os.path.join(home, ".config")
    log = os.path.join(folder, "orca.log")
    xvfb = Xvfb()
    orca_proc = sim_proc = None
    try:
        os.makedirs(os.path.join(config, "speech-dispatcher"))
        os.makedirs(runtime, mode=0o700)
        with open(os.path.join(config, "speech-dispatcher", "speechd.conf"), "w") as f:
            f.write(SPEECHD_CONF)
        display = xvfb.start()
        env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=config,
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"), DISPLAY=display, LANG=desktop)
        for variable in ["LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_CTYPE"]:
            env.pop(variable, None)
        env.pop("QT_QPA_PLATFORM", None)
        orca_env = env
        if desktop != "C.UTF-8":
            start_speech_dispatcher(env, runtime)
            # Where the machine lacks the desktop's locale, Python would put LC_CTYPE=C.UTF-8
            # in Orca's environment, from which Orca takes its voice's language: English.
            orca_env = dict(env, PYTHONCOERCECLOCALE="0", PYTHONUTF8="1")
        orca_proc = subprocess.Popen(["/usr/bin/python3", "-c", ORCA_LINE_BUFFERED, log], env=orca_env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        orca = Orca(log)
        if orca.wait_for(r"(%s).*" % roles["screen reader on"], 0, 30) is None:
            fail("Orca did not start (another Orca running for this user refuses a second one)")
        sim_env = dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        sim_proc = subprocess.Popen([sim] + sim_args, env=sim_env)
        walk(orca, env, max_delay, steps, r"%s %s.*" % (controls["ON"], "(%s)" % roles["button"]))
        if language != "en":
            check_voice(orca, language)
    finally:
        stop(sim_proc, "the simulator")
        stop(orca_proc, "Orca")
        stop_speech_dispatcher(folder)
        xvfb.stop()
        if not os.environ.get("ORCA_WALK_KEEP"):
            shutil.rmtree(folder, ignore_errors=True)
        else:
            print("orca_walk: kept %s" % folder)


def xdotool(env, *args):
    return subprocess.run(["xdotool"] + list(args), env=env, capture_output=True, text=True, timeout=30)


def flat_review(orca, env, lines):
    """Reviews the window line by line with Orca's flat review, from the top to the bottom,
    and checks that each of the LCD's lines (patterns) is read as a whole zone of some line,
    in the LCD's order. Returns the lines read and the failures."""
    for _ in range(REVIEW_PRESSES):
        xdotool(env, "key", REVIEW_ABOVE)
        time.sleep(0.15)
    time.sleep(0.5)
    orca.read()
    first = len(orca.spoken)
    for _ in range(REVIEW_PRESSES):
        xdotool(env, "key", REVIEW_BELOW)
        time.sleep(0.3)
    time.sleep(1)
    orca.read()
    read = []
    for _, words in orca.spoken[first:]:
        if not read or read[-1] != words:
            read.append(words)
    failures = []
    at = 0
    for pattern in lines:
        zone = re.compile(r"(^|\s)%s(\s|$)" % pattern)
        found = next((i for i in range(at, len(read)) if zone.search(read[i])), None)
        if found is None:
            failures.append("flat review: the LCD's line %r not read after %r; read %r"
                            % (pattern, read[at - 1] if at else None, read))
        else:
            at = found + 1
    return read, failures


def check_voice(orca, language):
    """Every utterance spoken with speech-dispatcher set to the language (espeak-ng's voice)."""
    orca.read()
    used = sorted({spoken for _, spoken in orca.languages})
    print("speech-dispatcher's languages while Orca spoke: %s" % used)
    if not used or any(not spoken.startswith(language) for spoken in used):
        fail("Orca spoke with speech-dispatcher's language %s, not %s" % (used, language))


def walk(orca, env, max_delay, steps, focused):
    window = None
    end = time.time() + 60
    while time.time() < end and not window:
        window = xdotool(env, "search", "--name", TITLE).stdout.split()
        time.sleep(0.2)
    if not window:
        fail("no simulator window")
    xdotool(env, "windowfocus", "--sync", window[0])
    if orca.wait_for(focused, 0, 30) is None:
        fail("Orca did not speak the focused ON button")
    time.sleep(1)

    failures = []
    transcript = []
    said_before = 0
    key_at = time.time()
    for keys, pattern, what in steps:
        if keys == "review":
            time.sleep(0.5)
            read, problems = flat_review(orca, env, pattern)
            failures.extend(problems)
            transcript.append(("(flat review)", None, " | ".join(read)))
            continue
        if keys is not None:
            time.sleep(0.3)
            orca.read()
            said_before = len(orca.spoken)
            key_at = time.time()
            for i, key in enumerate(keys.split()):
                # One key a pass at most reaches the instrument: keys a moment apart, the
                # delay counted from the last.
                if i:
                    time.sleep(0.6)
                key_at = time.time()
                xdotool(env, "key", key)
        heard = orca.wait_for(pattern, key_at, 8 if keys else 15)
        if heard is None:
            orca.read()
            since = [w for at, w in orca.spoken[said_before:]]
            failures.append("%s (%s): expected %r, Orca spoke %r" % (keys, what, pattern, since))
            transcript.append((keys or "", None, "(not heard: %s)" % what))
            continue
        at, words = heard
        delay = at - key_at
        transcript.append((keys or "", delay, words))
        # Speech that follows a key is due within the limit; the reading after a slider's
        # key, the alarm (when the averaged reading crosses the limit) and the screen that
        # follows the splash come on their own time.
        timed = keys is not None and not pattern.startswith("[+-]") and "alarm:" not in pattern
        if timed and delay > max_delay:
            failures.append("%s (%s): spoken %.2f s after the key (limit %.2f s)" % (keys, what, delay, max_delay))
        # The reading after a slider moved waits for the hand to rest a second.
        if pattern.startswith("[+-]") and delay < 0.9:
            failures.append("%s (%s): the reading spoken %.2f s after the slider moved" % (keys, what, delay))

    print("Orca's transcript of the walk (delay after the key):")
    for keys, delay, words in transcript:
        print("  %-16s %8s  %s" % (keys, "" if delay is None else "%.2f s" % delay, words))
    if failures:
        for failure in failures:
            print("FAILED: " + failure, file=sys.stderr)
        fail("%d step(s) failed" % len(failures))
    print("orca_walk: passed")


if __name__ == "__main__":
    main()
