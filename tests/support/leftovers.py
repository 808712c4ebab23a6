#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Runs the tests so that they leave the machine's shared folders as they found them.

The command runs with TMPDIR set to a fresh folder of its own inside the first watched folder
(short, so that sockets made there stay within the length a socket's path may have), and with
the home and XDG folders of a session of its own beside it. After it, TMPDIR must be empty, and no
watched folder may hold an entry it did not hold
before: that catches what ignores TMPDIR (a hard-coded /tmp, the X server's sockets, a
browser's or a speech server's files). Entries that were there before, and what is in them,
are not the command's business; nor are entries of a moment that are gone a little after it
(on a shared machine, another program's, such as a compiler's).

usage: leftovers.py [--watch DIR]... -- COMMAND [ARGS...]
The watched folders are by default /tmp, /tmp/.X11-unix, /tmp/.ICE-unix, /dev/shm, $HOME and
its .cache, .config and .local/share. The exit status is the command's, or 1 when it
passed but left something behind (each leftover is named, and the private folder removed)."""
import os
import shutil
import subprocess
import sys
import tempfile
import time


# The X servers' and the session managers' socket folders: the system makes them at start-up
# (or the first server does) and keeps them; what is in them is watched.
SYSTEM_FOLDERS = {"/tmp/.X11-unix", "/tmp/.ICE-unix"}
SETTLE_SECONDS = 3
# The folders of the tests' own session, in the private folder. Only TMPDIR is the tests'
# business; the others are what the desktop programs they start keep for a user (the
# accessibility bus's and dconf's runtime files, the browsers' settings, caches and
# downloads), which would otherwise go to the user's home, and which end with the session.
# HOME itself is the session's too: Firefox keeps ~/.mozilla and Chromium saves into
# ~/Downloads whatever the XDG folders say.
SESSION = [("TMPDIR", "tmp"), ("XDG_RUNTIME_DIR", "run"), ("XDG_CACHE_HOME", "cache"),
           ("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"), ("HOME", "home")]


def default_watches():
    home = os.path.expanduser("~")
    return ["/tmp", "/tmp/.X11-unix", "/tmp/.ICE-unix", "/dev/shm", home] + \
        [os.path.join(home, sub) for sub in (".cache", ".config", os.path.join(".local", "share"))]


def listing(folders):
    """The entries of each folder that exists, as full paths."""
    found = set()
    for folder in folders:
        try:
            names = os.listdir(folder)
        except (FileNotFoundError, NotADirectoryError, PermissionError):
            continue
        found.update(os.path.join(folder, name) for name in names)
    return found


def run(command, watches):
    """Runs command as the module says; returns (its status, the leftovers named)."""
    before = listing(watches)
    private = tempfile.mkdtemp(prefix="tq4-tests-", dir=watches[0])
    try:
        env = dict(os.environ)
        for variable, name in SESSION:
            env[variable] = os.path.join(private, name)
            os.mkdir(env[variable], 0o700)
        status = subprocess.call(command, env=env)
        left = ["%s (in TMPDIR)" % path for path in sorted(listing([env["TMPDIR"]]))]
    finally:
        shutil.rmtree(private, ignore_errors=True)
    new = listing(watches) - before - {private} - SYSTEM_FOLDERS
    if new:
        time.sleep(SETTLE_SECONDS)
        new &= listing(watches)
    left += sorted(new)
    # Ended by a signal: the status a shell gives.
    return (status if status >= 0 else 128 - status), left


def main(argv):
    watches = []
    args = argv[1:]
    while args and args[0] == "--watch" and len(args) > 1:
        watches.append(args[1])
        args = args[2:]
    if len(args) < 2 or args[0] != "--":
        print(__doc__.split("\n\n")[-1], file=sys.stderr)
        return 2
    status, left = run(args[1:], watches or default_watches())
    if left:
        print("leftovers: the tests left %d entr%s behind in shared folders:" %
              (len(left), "y" if len(left) == 1 else "ies"), file=sys.stderr)
        for path in left:
            print("  " + path, file=sys.stderr)
    return status if status != 0 or not left else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
