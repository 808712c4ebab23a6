#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The check that the tests leave the shared folders clean (leftovers.py), on folders of its
own standing for /tmp and a second shared folder: what it reports, the status it returns,
the session folders it gives, and that its private folder is gone afterwards whatever the
command did.

usage: test_leftovers.py"""
import os
import subprocess
import sys
import tempfile

GUARD = os.path.join(os.path.dirname(os.path.abspath(__file__)), "leftovers.py")

# A shell command run under the guard ($WATCHED_TMP: the first watched folder, standing for
# /tmp; $SHARED: the second), the status wanted, and the leftovers its report must name.
CASES = [
    ("clean, files made and removed", "f=$(mktemp) && rm $f && mkdir $TMPDIR/d && rmdir $TMPDIR/d", 0, []),
    ("a file left in TMPDIR", "mktemp -p $TMPDIR kept.XXXX >/dev/null", 1, ["kept."]),
    ("a folder left in TMPDIR", "mkdir -p $TMPDIR/a/b && touch $TMPDIR/a/b/sock", 1, ["/a (in TMPDIR)"]),
    ("a hard-coded path in the shared folder", "touch $SHARED/.X99-lock", 1, ["/.X99-lock"]),
    ("a failing command keeps its status", "touch $SHARED/late; exit 3", 3, ["/late"]),
    ("a failing command that left nothing", "exit 4", 4, []),
    ("the command ended by a signal", "kill -TERM $$", 143, []),
    ("entries there before are not the command's", "touch $SHARED/old/inside; rm $SHARED/gone", 0, []),
    ("a session's home, runtime files, caches and settings are its own and end with it",
     'for d in "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"; do '
     'case $d in "$WATCHED_TMP"/*) touch "$d/kept" ;; *) exit 9 ;; esac; done; '
     '[ "$(stat -c %a "$XDG_RUNTIME_DIR")" = 700 ]', 0, []),
]


def main():
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        tmp, shared = os.path.join(folder, "tmp"), os.path.join(folder, "shared")
        for what, script, want_status, want_named in CASES:
            os.makedirs(tmp)
            os.makedirs(os.path.join(shared, "old"))
            open(os.path.join(shared, "gone"), "w").close()
            done = subprocess.run([sys.executable, GUARD, "--watch", tmp, "--watch", shared, "--", "sh", "-c",
                                   script], env=dict(os.environ, SHARED=shared, WATCHED_TMP=tmp),
                                  capture_output=True, text=True, timeout=60)
            report = done.stderr
            problems = []
            if done.returncode != want_status:
                problems.append("status %d, wanted %d" % (done.returncode, want_status))
            for name in want_named:
                if name not in report:
                    problems.append("%r not named" % name)
            if not want_named and "leftovers:" in report:
                problems.append("a leftover reported")
            if os.listdir(tmp):
                problems.append("left in the watched /tmp: %s" % os.listdir(tmp))
            if problems:
                failures.append("%s: %s\n%s" % (what, "; ".join(problems), report))
            subprocess.run(["rm", "-rf", tmp, shared], check=True)
    for failure in failures:
        print("FAIL: " + failure, file=sys.stderr)
    if failures:
        sys.exit("test_leftovers: %d case(s) failed" % len(failures))
    print("test_leftovers: %d cases passed" % len(CASES))


if __name__ == "__main__":
    main()
