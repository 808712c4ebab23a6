#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Plays recordings/three_recordings.scn with tq4-scenario and reads every GIF it wrote with
Pillow, an independent decoder: each must be a whole animation on its own (a full first
image of 228 x 128, the two LCD colours only, no transparency) whose first and last frames
are the LCD as the snapshots beside it show it, and whose delays add up to the passes it
recorded. Usage: check_gif_recordings.py RUNNER SCENARIO WORKDIR"""
import shutil
import subprocess
import sys
from pathlib import Path

from PIL import Image, ImageSequence

LIT, UNLIT = (0, 0, 0), (212, 208, 200)


def frames(path):
    """The composited frames of a GIF with their durations, and the first image's extent."""
    with Image.open(path) as gif:
        gif.seek(0)
        first_extent = gif.tile[0][1] if gif.tile else None
        result = []
        for frame in ImageSequence.Iterator(gif):
            if "transparency" in frame.info:
                raise AssertionError(f"{path}: a frame has a transparent colour")
            result.append((frame.convert("RGB").copy(), frame.info.get("duration", 0)))
        return gif.size, first_extent, result


def same(a, b):
    return a.size == b.size and a.tobytes() == b.tobytes()


def main():
    runner, scenario, work = sys.argv[1], Path(sys.argv[2]), Path(sys.argv[3])
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    shutil.copy(scenario, work / scenario.name)
    run = subprocess.run([runner, str(work / scenario.name)], capture_output=True, text=True)
    if run.returncode != 0:
        raise AssertionError(f"tq4-scenario failed:\n{run.stdout}{run.stderr}")

    # name, snapshot of the first frame (None: not known), and the refreshes recorded when known
    expected = [("first", None, None), ("second", "second-first.png", 31), ("third", "third-first.png", None)]
    for name, first_png, refreshes in expected:
        size, extent, decoded = frames(work / f"{name}.gif")
        assert size == (228, 128), f"{name}.gif is {size}"
        assert extent == (0, 0, 228, 128), f"{name}.gif: its first image covers {extent}, not the whole picture"
        for index, (image, _) in enumerate(decoded):
            colours = {colour for _, colour in image.getcolors(2 ** 16)}
            assert colours <= {LIT, UNLIT}, f"{name}.gif frame {index}: colours {colours}"
        last = Image.open(work / f"{name}-last.png").convert("RGB")
        assert same(decoded[-1][0], last), f"{name}.gif: the last frame is not the LCD at 'record stop'"
        if first_png:
            first = Image.open(work / first_png).convert("RGB")
            assert same(decoded[0][0], first), f"{name}.gif: the first frame is not the LCD at 'record'"
        if refreshes:
            # Delays in centiseconds, rounded from the running total of 100/60 cs a refresh.
            total = sum(duration for _, duration in decoded)
            assert total == (refreshes * 5 + 1) // 3 * 10, f"{name}.gif lasts {total} ms for {refreshes} refreshes"
        print(f"{name}.gif: {len(decoded)} frames, {sum(d for _, d in decoded)} ms, first image whole")
    print("3 passed, 0 failed")


if __name__ == "__main__":
    try:
        main()
    except AssertionError as problem:
        print(f"FAILED: {problem}")
        print("0 passed, 1 failed")
        sys.exit(1)
