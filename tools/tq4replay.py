#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Replays a recorded G stream into the simulator's live G input (tq4sim --g-from), as a
flight simulator sends it: one datagram per value, at a steady rate. Standard library only.

The stream is a text file with one value a line: a G in g ("1.250"), or "y,z" in counts;
'#' starts a comment, blank lines are skipped (tools/flightgear/aerobatics.txt is one).

    tools/tq4replay.py tools/flightgear/aerobatics.txt udp:5500
    tools/tq4replay.py STREAM udp:127.0.0.1:5500 --rate 60 --loop
    tools/tq4replay.py STREAM --profile flight.csv   # writes the stream as a g profile for
                                                     # tq4-scenario's "play" (G clipped to
                                                     # -5.12..+5.12 g, as the sliders clip it)
"""

import argparse
import socket
import sys
import time

G_LIMIT = 5.12


def read_stream(path):
    values = []
    with open(path, encoding="utf-8") as stream:
        for number, line in enumerate(stream, 1):
            text = line.split("#", 1)[0].strip()
            if text:
                values.append((number, text))
    return values


def target(where):
    if not where.startswith("udp:"):
        raise ValueError(f"'{where}': give udp:PORT or udp:ADDRESS:PORT")
    host, _, port = where[4:].rpartition(":")
    return (host.strip("[]") or "127.0.0.1", int(port))


def write_profile(values, path):
    with open(path, "w", encoding="utf-8") as out:
        out.write("g\n")
        for number, text in values:
            try:
                g = float(text)
            except ValueError:
                raise ValueError(f"line {number}: '{text}' is not a G in g (a profile holds one form)")
            out.write("%.3f\n" % max(-G_LIMIT, min(G_LIMIT, g)))


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n", 1)[0])
    parser.add_argument("stream")
    parser.add_argument("where", nargs="?", help="udp:PORT or udp:ADDRESS:PORT")
    parser.add_argument("--rate", type=float, default=60.0, help="values a second (60)")
    parser.add_argument("--loop", action="store_true", help="start again at the end, until interrupted")
    parser.add_argument("--profile", metavar="OUT", help="write the stream as a g profile instead of sending it")
    args = parser.parse_args(argv[1:])
    try:
        values = read_stream(args.stream)
        if args.profile:
            write_profile(values, args.profile)
            return 0
        if not args.where:
            parser.error("give where to send: udp:PORT")
        address = target(args.where)
    except (OSError, ValueError) as error:
        print(f"tq4replay: {error}", file=sys.stderr)
        return 2
    if args.rate <= 0:
        parser.error("--rate must be above 0")
    period = 1.0 / args.rate
    family = socket.AF_INET6 if ":" in address[0] else socket.AF_INET
    sender = socket.socket(family, socket.SOCK_DGRAM)
    # Each value at its own moment on a fixed schedule, so a late one does not delay the rest.
    start = time.monotonic()
    sent = 0
    try:
        while True:
            for _, text in values:
                delay = start + sent * period - time.monotonic()
                if delay > 0:
                    time.sleep(delay)
                sender.sendto(text.encode() + b"\n", address)
                sent += 1
            if not args.loop:
                break
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
