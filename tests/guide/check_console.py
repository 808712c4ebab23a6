#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs the commands of a page's ```console blocks and compares what they print with the page.

  check_console.py PAGE.md RUNNER SOURCE WORK           compares
  check_console.py --write PAGE.md RUNNER SOURCE WORK   writes what they print into the page

Each block holds lines "$ command" followed by the lines it prints. The commands run with sh,
one at a time, in WORK: a fresh copy of SOURCE's docs/, tests/golden/ and tests/scenarios/, with RUNNER as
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


def write(page, printed):
    """The page again, each command followed by what it printed now."""
    with open(page, encoding="utf-8") as text:
        lines = text.read().split("\n")
    out, inside, skipping = [], False, False
    for number, line in enumerate(lines, 1):
        if line.startswith("```"):
            inside = line == "```console"
            skipping = False
            out.append(line)
            continue
        if inside and line.startswith("$ "):
            out.append(line)
            out += printed[number]
            skipping = True
            continue
        if not (inside and skipping):
            out.append(line)
    with open(page, "w", encoding="utf-8") as text:
        text.write("\n".join(out))


def main(argv):
    rewrite = len(argv) > 1 and argv[1] == "--write"
    if rewrite:
        argv = argv[:1] + argv[2:]
    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    page, runner, source, work = argv[1:]
    shutil.rmtree(work, ignore_errors=True)
    shutil.copytree(os.path.join(source, "docs"), os.path.join(work, "docs"))
    for folder in ("golden", "scenarios"):
        shutil.copytree(os.path.join(source, "tests", folder), os.path.join(work, "tests", folder))
    os.makedirs(os.path.join(work, "build", "release"))
    os.symlink(os.path.abspath(runner), os.path.join(work, "build", "release", "tq4-scenario"))

    commands = blocks(page)
    if not commands:
        print(f"{page}: no console block")
        return 1
    failed = 0
    outputs = {}
    for number, command, expected in commands:
        run = subprocess.run(["sh", "-c", command], cwd=work, stdout=subprocess.PIPE, timeout=300)
        printed = run.stdout.decode("utf-8", "replace").splitlines()
        outputs[number] = printed
        if rewrite:
            continue
        if printed != expected:
            failed += 1
            print(f"{page}:{number}: $ {command}\nprints something else than the page shows:")
            for line in difflib.unified_diff(expected, printed, "on the page", "printed now", lineterm=""):
                print("  " + line)
    if rewrite:
        write(page, outputs)
        print(f"{page}: the output of {len(commands)} commands written")
        return 0
    if failed:
        return 1
    print(f"{page}: {len(commands)} commands print what the page shows")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
