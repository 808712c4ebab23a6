#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The key card and the map of the screens, made from the tables in docs/guide/data.

  guidedata.py checks DIR    writes a scenario per state, key card line and transition into
                             DIR; played by tq4-scenario they check the tables against the
                             instrument
  guidedata.py thumbs DIR    writes a scenario per screen of the map into DIR, each leaving
                             a snapshot DIR/<state>.png of that screen
  guidedata.py dot DIR       the map as Graphviz source (thumbnails from DIR) on stdout
  guidedata.py keycard       the key card, docs/keycard.md, on stdout

Exit status 2, with the file and line, when a table is malformed.
"""
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# The tables; TQ4_GUIDE_DATA names another folder of them (the tests' faulty fixture).
DATA = os.environ.get("TQ4_GUIDE_DATA") or os.path.join(ROOT, "docs", "guide", "data")
KEYS = {"select", "cw", "ccw", "f1", "f2"}
COLUMNS = ["f1", "f2", "push", "turn"]


class TableError(Exception):
    pass


def rows(name, widths):
    """The lines of a table as (line number, cells); comments and blank lines skipped."""
    path = os.path.join(DATA, name)
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            cells = [cell.strip() for cell in line.split("|")]
            if len(cells) not in widths:
                raise TableError(f"{path}:{number}: {len(cells)} cells, not {' or '.join(map(str, widths))}")
            cells += [""] * (max(widths) - len(cells))
            yield number, cells


def steps(text):
    return [step.strip() for step in text.split(";") if step.strip()]


def load():
    states = {}
    for number, (ident, screen, name, before, after, holds, card) in rows("screens.txt", (6, 7)):
        if ident in states:
            raise TableError(f"screens.txt:{number}: the state {ident} twice")
        states[ident] = dict(id=ident, screen=screen, name=name, before=steps(before), after=steps(after),
                             holds=steps(holds), card=card or name, line=number)

    def state(where, ident):
        if ident not in states:
            raise TableError(f"{where}: no state {ident} in screens.txt")
        return states[ident]

    def keys(where, text):
        pressed = text.split()
        if not pressed or not set(pressed) <= KEYS:
            raise TableError(f"{where}: keys must be some of {', '.join(sorted(KEYS))}, not '{text}'")
        return pressed

    card = []  # cells: dict(state, column, text, checks=[...])
    for number, (ident, column, text, pressed, to, then) in rows("keycard.txt", (6,)):
        where = f"keycard.txt:{number}"
        check = dict(source=where, start=state(where, ident), keys=keys(where, pressed), to=state(where, to),
                     then=steps(then))
        if text:
            if column not in COLUMNS:
                raise TableError(f"{where}: the column must be one of {', '.join(COLUMNS)}, not '{column}'")
            card.append(dict(state=check["start"], column=column, text=text, checks=[check]))
        else:
            if not card or column:
                raise TableError(f"{where}: a further check needs a cell above it and no column")
            card[-1]["checks"].append(check)

    transitions = []
    for number, (ident, pressed, to, label, then) in rows("transitions.txt", (4, 5)):
        where = f"transitions.txt:{number}"
        transitions.append(dict(source=where, start=state(where, ident), keys=keys(where, pressed),
                                to=state(where, to), label=label, then=steps(then)))
    return states, card, transitions


def reach(state):
    """Scenario lines that bring a fresh instrument to the state and check that it holds."""
    lines = list(state["before"]) + ["button on"] + list(state["after"])
    lines.append(f"expect screen {state['screen']}")
    lines += [f"expect {holds}" for holds in state["holds"]]
    return lines


def check_scenario(check):
    lines = [f"# {check['source']}: from {check['start']['id']}, {' '.join(check['keys'])} leads to {check['to']['id']}"]
    lines += reach(check["start"])
    lines.append("keys " + " ".join(check["keys"]))
    lines.append(f"expect screen {check['to']['screen']}")  # the screen; the rest as "then" says
    lines += [f"expect {then}" for then in check["then"]]
    return "\n".join(lines) + "\n"


def write(folder, name, text):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "w", encoding="utf-8") as out:
        out.write(text)


def map_states(states, transitions):
    """One state per screen on the map (the first of that screen in screens.txt), in table order."""
    used = {t["start"]["id"] for t in transitions} | {t["to"]["id"] for t in transitions}
    shown = {}
    for state in states.values():
        if state["id"] in used and state["screen"] not in shown:
            shown[state["screen"]] = state
    return shown


def dot(states, transitions, thumbs):
    shown = map_states(states, transitions)
    out = ["// The map of the screens, made by scripts/guide/guidedata.py from docs/guide/data.",
           "digraph screens {",
           '  graph [rankdir=TB, nodesep=0.35, ranksep=0.55, fontname="DejaVu Sans", bgcolor=white, pad=0.2];',
           '  node [shape=plain, fontname="DejaVu Sans", fontsize=10];',
           '  edge [fontname="DejaVu Sans", fontsize=9, color="#444444", arrowsize=0.7];']
    for screen, state in shown.items():
        name = state["name"].replace("&", "&amp;").replace("<", "&lt;")
        image = os.path.join(thumbs, state["id"] + ".png")
        out.append(f'  {screen} [label=<<TABLE BORDER="1" CELLBORDER="0" CELLSPACING="2" CELLPADDING="1" '
                   f'COLOR="#888888"><TR><TD><IMG SRC="{image}"/></TD></TR><TR><TD>{name}</TD></TR></TABLE>>];')
    edges = {}
    for t in transitions:
        key = (t["start"]["screen"], t["to"]["screen"])
        edges.setdefault(key, []).append(t["label"])
    for (start, to), labels in edges.items():
        label = "\\n".join(labels).replace('"', '\\"')
        out.append(f'  {start} -> {to} [label="{label}"];')
    out.append("}")
    return "\n".join(out) + "\n"


def keycard(states, card):
    rows_ = {}
    for cell in card:
        rows_.setdefault(cell["state"]["id"], {}).setdefault(cell["column"], []).append(cell["text"])

    def show(text):
        parts = []
        for part in text.split("; "):
            parts.append(f"⚠ **{part[1:].strip()}**" if part.startswith("!") else part)
        text = "; ".join(parts)
        if text.startswith("! "):
            text = f"⚠ **{text[2:]}**"
        return text.replace("|", "\\|")

    out = ["# TQ-4 key card", "",
           "What each key does on every screen of the TQ-4. ⚠ marks the actions that reset values or change",
           "the calibration. Every cell is played by the tests against the instrument, from the table",
           "[`docs/guide/data/keycard.txt`](guide/data/keycard.txt); the [user's guide](guide.md) explains",
           "the screens, and the [map of the screens](screen-map.png) shows how they connect. To print:",
           "[`keycard.pdf`](keycard.pdf), one A4 page.", "",
           "| Screen | **F1 ▲** (key F1) | **F2 ▼** (key F2) | knob pushed (Return) | knob turned (Ctrl+Right, Ctrl+Left, wheel) |",
           "|---|---|---|---|---|"]
    for ident, columns in rows_.items():
        cells = [show("; ".join(columns.get(column, ["—"]))) for column in COLUMNS]
        out.append(f"| {states[ident]['card']} | " + " | ".join(cells) + " |")
    out += ["",
            "- One key a pass: a key pressed before the last one was handled is lost. Press, look, press again.",
            "- Lists stop at both ends. Values wrap round (GF SPAN 2 g to 12 g, the cycle limits, code digits),",
            "  except the contrast, which stops at 0 and 57.",
            "- \"KeyFast\" ticked: the cycle limits step by 1.0 g instead of 0.1 g; nothing else changes.",
            "- The code lock: 0000 means no code. The master code 9718 is accepted as the current code when",
            "  changing the code, never to reset the max values.",
            "- Switched on again, the instrument starts on the main display with its settings and calibration",
            "  back to their defaults; the counters, the temporary max and min and the code are kept.", ""]
    return "\n".join(out)


def main(argv):
    if len(argv) < 2 or argv[1] not in ("checks", "thumbs", "dot", "keycard") or \
            (argv[1] != "keycard" and len(argv) != 3):
        sys.stderr.write(__doc__)
        return 2
    try:
        states, card, transitions = load()
    except TableError as error:
        sys.stderr.write(f"guidedata.py: {error}\n")
        return 2
    command = argv[1]
    if command == "checks":
        for state in states.values():
            write(argv[2], f"state-{state['id']}.scn", f"# screens.txt:{state['line']}\n" + "\n".join(reach(state)) + "\n")
        checks = [check for cell in card for check in cell["checks"]] + transitions
        for check in checks:
            table, line = check["source"].split(".txt:")
            write(argv[2], f"{table}-{int(line):03d}.scn", check_scenario(check))
    elif command == "thumbs":
        for state in map_states(states, transitions).values():
            lines = reach(state) + ["wait 1", f"snapshot {state['id']}.png"]
            write(argv[2], f"thumb-{state['id']}.scn", "\n".join(lines) + "\n")
    elif command == "dot":
        sys.stdout.write(dot(states, transitions, argv[2]))
    else:
        sys.stdout.write(keycard(states, card))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
