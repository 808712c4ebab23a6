#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The window's French catalogue is complete: lupdate, run over the window's sources into a
copy of the committed .ts, finds no new source text, no unfinished translation and nothing
vanished (the copy equals the committed file). On failure it prints lupdate's own report
and what differs; the fix is to run the command it prints and translate what is unfinished.

Usage: catalogue.py LUPDATE SOURCE_ROOT"""
import difflib
import os
import re
import shutil
import subprocess
import sys
import tempfile

TS = "src/frontpanel/translations/tq4sim_fr.ts"


def lupdate_command(lupdate, ts):
    return [lupdate, "-no-obsolete", "-locations", "none", "-I", "src", "src/frontpanel", "-ts", ts]


def main(argv):
    lupdate, root = argv[1], argv[2]
    committed = os.path.join(root, TS)
    with tempfile.TemporaryDirectory() as folder:
        copy = os.path.join(folder, "tq4sim_fr.ts")
        shutil.copyfile(committed, copy)
        run = subprocess.run(lupdate_command(lupdate, copy), cwd=root, capture_output=True, text=True)
        report = run.stdout + run.stderr
        with open(committed, encoding="utf-8") as f:
            before = f.read()
        with open(copy, encoding="utf-8") as f:
            after = f.read()
    problems = []
    if run.returncode != 0:
        problems.append("lupdate failed with status %d" % run.returncode)
    found = re.search(r"\((\d+) new and (\d+) already existing\)", report)
    if found is None:
        problems.append("lupdate's report says nothing of new texts")
    elif int(found.group(1)) > 0:
        problems.append("%s text(s) shown to the user are not in the catalogue" % found.group(1))
    for message in after.split("<message")[1:]:
        if 'type="unfinished"' in message:
            source = re.search(r"<source>(.*?)</source>", message, re.S)
            problems.append("untranslated: " + (source.group(1) if source else message))
    if after != before:
        problems.append("the catalogue is not what lupdate makes of the sources now:\n" +
                        "".join(difflib.unified_diff(before.splitlines(True), after.splitlines(True),
                                                     TS, TS + " (lupdate)")))
    if problems:
        print(report, end="")
        for problem in problems:
            print("catalogue: " + problem)
        print("catalogue: update it with: " + " ".join(lupdate_command("lupdate", TS)))
        return 1
    print(report, end="")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
