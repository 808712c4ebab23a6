#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The FlightGear protocol file loads as FlightGear loads it: well-formed XML (FlightGear
reads it with expat, as Python's parser does; xmllint too when installed), a PropertyList with
one generic text output of one chunk, /accelerations/pilot-g formatted as a number in g, one
value a line, which the simulator's live G reader takes as a value.

Usage: flightgear_protocol.py tools/flightgear/tq4.xml
"""

import shutil
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

PATH = sys.argv[1]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print(f"FAIL: {what}", file=sys.stderr)


try:
    root = ElementTree.parse(PATH).getroot()
except ElementTree.ParseError as error:
    print(f"FAIL: {PATH} is not well-formed XML: {error}", file=sys.stderr)
    sys.exit(1)
if shutil.which("xmllint"):
    lint = subprocess.run(["xmllint", "--noout", PATH], capture_output=True, text=True)
    check(lint.returncode == 0 and not lint.stderr, f"xmllint: {lint.stderr.strip()}")

check(root.tag == "PropertyList", f"the root is <{root.tag}>, FlightGear wants <PropertyList>")
output = root.find("generic/output")
check(output is not None and root.find("generic/input") is None, "one generic <output>, no <input>")
if output is not None:
    fields = {name: (output.findtext(name) or "").strip() for name in ("binary_mode", "line_separator", "var_separator")}
    check(fields["binary_mode"] == "false", f"binary_mode is {fields['binary_mode']!r}: datagrams are text")
    check(fields["line_separator"] == "newline", f"line_separator is {fields['line_separator']!r}, wanted newline")
    chunks = output.findall("chunk")
    check(len(chunks) == 1, f"{len(chunks)} chunks: the feed takes one value a datagram")
    if chunks:
        chunk = chunks[0]
        node = (chunk.findtext("node") or "").strip()
        kind = (chunk.findtext("type") or "").strip()
        form = (chunk.findtext("format") or "").strip()
        check(node == "/accelerations/pilot-g", f"the chunk sends {node!r}, wanted /accelerations/pilot-g")
        check(kind == "float", f"the chunk's type is {kind!r}, wanted float")
        # FlightGear formats the value with printf; a plain decimal number is what the feed reads.
        for g in (1.0, -2.25, 4.5):
            try:
                text = form % g
            except (TypeError, ValueError):
                text = ""
            check(text and all(c in "0123456789.-" for c in text) and abs(float(text) - g) < 0.01,
                  f"the format {form!r} writes {g} as {text!r}")
if failures:
    sys.exit(1)
print(f"{PATH}: well-formed, one generic output of /accelerations/pilot-g as a number a line")
