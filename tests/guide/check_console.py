#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs the commands of a page's ```console blocks and compares what they print with the page.

  check_console.py PAGE.md RUNNER SOURCE WORK

Each block holds lines "$ command" followed by the lines it prints. The commands run with sh,
one at a time, in WORK: a fresh copy of SOURCE's docs/ and tests/golden/, with RUNNER as
build/release/tq4-scenario, so the page's relative paths and the pictures it writes stay out of
the repository. Exit status 1 with the differences when a command prints anything else.
"""
import difflib
import os
import shutil
import subprocess
import sys


def blocks(page):
    """The commands of the console blocks, each with the lines it should print."""
    commands, inside = [], False
    with open(page, encoding="utf-8") as text:
        for number, line in enumerate(text, 1):
            line = line.rstrip("\n")
            if line.startswith("```"):
                inside = line == "```console"
                continue
            if not inside:
                continue
            if line.startswith("$ "):
                commands.append((number, line[2:], []))
            elif commands:
                commands[-1][2].append(line)
    return commands


def main(argv):
    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    page, runner, source, work = argv[1:]
    shutil.rmtree(work, ignore_errors=True)
    shutil.copytree(os.path.join(source, "docs"), os.path.join(work, "docs"))
    shutil.copytree(os.path.join(source, "tests", "golden"), os.path.join(work, "tests", "golden"))
    os.makedirs(os.path.join(work, "build", "release"))
    os.symlink(os.path.abspath(runner), os.path.join(work, "build", "release", "tq4-scenario"))

    commands = blocks(page)
    if not commands:
        print(f"{page}: no console block")
        return 1
    failed = 0
    for number, command, expected in commands:
        run = subprocess.run(["sh", "-c", command], cwd=work, stdout=subprocess.PIPE, timeout=300)
        printed = run.stdout.decode("utf-8", "replace").splitlines()
        if printed != expected:
            failed += 1
            print(f"{page}:{number}: $ {command}\nprints something else than the page shows:")
            for line in difflib.unified_diff(expected, printed, "on the page", "printed now", lineterm=""):
                print("  " + line)
    if failed:
        return 1
    print(f"{page}: {len(commands)} commands print what the page shows")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
