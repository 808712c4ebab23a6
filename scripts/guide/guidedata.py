#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The key card and the map of the screens, made from the tables in docs/guide/data.

  guidedata.py [--lang fr] COMMAND ...   the French edition: labels from fr.txt, every screen
                             reached with the LCD switched to FRANCAIS after ON
  guidedata.py checks DIR    writes a scenario per state, key card line and transition into
                             DIR; played by tq4-scenario they check the tables against the
                             instrument
  guidedata.py thumbs DIR    writes a scenario per box of the map into DIR, each leaving
                             a snapshot DIR/<state>.png of that screen
  guidedata.py dot DIR [N]   the map as Graphviz source (thumbnails from DIR) on stdout: the
                             whole map, or part N of maps.txt
  guidedata.py maps          the numbers of the map's parts, one a line
  guidedata.py keycard       the key card, docs/keycard.md, on stdout
  guidedata.py version       the version written in project() of CMakeLists.txt

Exit status 2, with the file and line, when a table is malformed or a label has no French.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# The tables; TQ4_GUIDE_DATA names another folder of them (the tests' faulty fixture).
DATA = os.environ.get("TQ4_GUIDE_DATA") or os.path.join(ROOT, "docs", "guide", "data")
KEYS = {"select", "cw", "ccw", "f1", "f2"}
# Besides the keys, a transition may switch on or off, let passes go by and move the sliders.
ACTIONS = {"on": "button on", "off": "button off"}
VALUED = {"wait": "wait {}", "z": "slider z {}", "y": "slider y {}"}
COLUMNS = ["f1", "f2", "push", "turn"]
# The state of the window before the first ON: no screen yet, and no ON in reaching it.
OFF_SCREEN = "none"
# Every ON brings the LCD back to English. A French trainee switches it at once, from the main
# display: MAIN MENU, DISPLAY SETUP, LANG edited to FRANCAIS, then back out to the main display.
FRENCH_FIRST = ["keys select cw select cw*3 select cw select ccw*3 select ccw select", "expect Language 1"]
# The language of the labels and of the LCD: "en", or "fr" with --lang fr.
LANG = "en"
FRENCH = {}  # English label -> French label, from fr.txt
MISSING = []  # English labels drawn without a French one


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


def load_french():
    """The French labels of fr.txt, keyed by the English label they translate."""
    found = {}
    for number, (english, french) in rows("fr.txt", (2,)):
        if english in found:
            raise TableError(f"fr.txt:{number}: '{english}' twice")
        found[english] = dict(text=french, line=number, used=False)
    return found


def tr(text):
    """A label in the language chosen. An English label without its French is noted, and the
    French edition refused once everything has been drawn (see french_faults)."""
    if LANG == "en" or not text:
        return text
    entry = FRENCH.get(text)
    if entry is None:
        if text not in MISSING:
            MISSING.append(text)
        return text
    entry["used"] = True
    return entry["text"]


def french_faults(stale):
    """Every label without its French, and with STALE every French line no label uses."""
    faults = [f"fr.txt: no French for '{text}'" for text in MISSING]
    if stale:
        faults += [f"fr.txt:{e['line']}: '{english}' is not a label of the tables" for english, e in FRENCH.items()
                   if not e["used"]]
    if faults:
        raise TableError("\n".join(faults))


def steps(text):
    return [step.strip() for step in text.split(";") if step.strip()]


def load():
    states = {}
    for number, (ident, screen, name, before, after, holds, card, node) in rows("screens.txt", (6, 7, 8)):
        if ident in states:
            raise TableError(f"screens.txt:{number}: the state {ident} twice")
        states[ident] = dict(id=ident, screen=screen, name=name, before=steps(before), after=steps(after),
                             holds=steps(holds), card=card or name, node=node or screen, line=number)

    def state(where, ident):
        if ident not in states:
            raise TableError(f"{where}: no state {ident} in screens.txt")
        return states[ident]

    def keys(where, text, actions=False):
        pressed = text.split()
        for word in pressed:
            name, _, value = word.partition(":")
            known = word in KEYS or (actions and (word in ACTIONS or (name in VALUED and value.isdigit())))
            if not known:
                more = ", on, off, wait:N, z:N, y:N" if actions else ""
                raise TableError(f"{where}: keys must be some of {', '.join(sorted(KEYS))}{more}, not '{text}'")
        if not pressed:
            raise TableError(f"{where}: no keys")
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

    for number, (ident, english, french) in rows("texts.txt", (3,)):
        where = f"texts.txt:{number}"
        state(where, ident)["texts"] = {"en": steps(english), "fr": steps(french)}

    transitions = []
    for number, (ident, pressed, to, label, then) in rows("transitions.txt", (4, 5)):
        where = f"transitions.txt:{number}"
        transitions.append(dict(source=where, start=state(where, ident), keys=keys(where, pressed, True),
                                to=state(where, to), label=label, then=steps(then)))
    return states, card, transitions


def load_maps(states):
    """The parts of the map: number, title, the boxes (nodes of screens.txt) each shows, and the
    boxes of other parts its arrows reach."""
    nodes = {state["node"] for state in states.values()}
    parts = []
    for number, (ident, title, shown, linked) in rows("maps.txt", (4,)):
        for node in shown.split() + linked.split():
            if node not in nodes:
                raise TableError(f"maps.txt:{number}: no box {node} in screens.txt")
        parts.append(dict(id=ident, title=title, nodes=shown.split(), links=linked.split()))
    return parts


def controls():
    """The window's own controls on the key card: control, keyboard, what it does, and the
    scenario steps and expectations that check it."""
    found = []
    for number, (control, keyboard, text, play, then) in rows("controls.txt", (5,)):
        found.append(dict(source=f"controls.txt:{number}", control=control, keyboard=keyboard, text=text,
                          steps=steps(play), then=steps(then)))
    return found


def reach(state):
    """Scenario lines that bring a fresh instrument to the state and check that it holds. In
    French the LCD is switched to FRANCAIS as soon as the splash is over (a state inside the
    splash has no language), before the sliders move: a reading beyond a limit would make the
    first key an alarm's acknowledgement."""
    lines = list(state["before"])
    if state["screen"] != OFF_SCREEN:
        lines.append("button on")
    after = list(state["after"])
    if LANG == "fr" and state["screen"] != OFF_SCREEN and after[:1] == ["wait 80"]:
        moved = [step for step in lines if step.split()[0] in ("slider", "preset")]
        lines = [step for step in lines if step not in moved]
        after = ["wait 80"] + FRENCH_FIRST + moved + after[1:]
    lines += after
    lines.append(f"expect screen {state['screen']}")
    lines += [f"expect {holds}" for holds in state["holds"]]
    return lines


def check_scenario(check):
    lines = [f"# {check['source']}: from {check['start']['id']}, {' '.join(check['keys'])} leads to {check['to']['id']}"]
    lines += reach(check["start"])
    lines += play(check["keys"])
    if check["to"]["screen"] != OFF_SCREEN:  # switched off, the last screen stays: "then" tells
        lines.append(f"expect screen {check['to']['screen']}")  # the screen; the rest as "then" says
    lines += [f"expect {then}" for then in check["then"]]
    return "\n".join(lines) + "\n"


def play(pressed):
    """Scenario lines for the keys and actions of a table: runs of keys as one "keys" step."""
    lines, run = [], []
    for word in pressed + [None]:
        if word in KEYS:
            run.append(word)
            continue
        if run:
            lines.append("keys " + " ".join(run))
            run = []
        if word is None:
            break
        if word in ACTIONS:
            lines.append(ACTIONS[word])
        else:
            name, _, value = word.partition(":")
            lines.append(VALUED[name].format(value))
    return lines


def write(folder, name, text):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "w", encoding="utf-8") as out:
        out.write(text)


def map_states(states, transitions):
    """One state per box of the map (the first of that box in screens.txt), in table order."""
    used = {t["start"]["id"] for t in transitions} | {t["to"]["id"] for t in transitions}
    shown = {}
    for state in states.values():
        if state["id"] in used and state["node"] not in shown:
            shown[state["node"]] = state
    return shown


def esc(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def dot(states, transitions, thumbs, part=None, parts=()):
    """The map, or one part of it: the part's boxes with their thumbnails, every arrow that starts
    or ends in them, and the boxes of other parts it leads to, dashed and named by their part."""
    shown = map_states(states, transitions)
    inside = set(part["nodes"]) if part else set(shown)
    reached = inside | set(part["links"]) if part else inside
    where = {}
    for other in parts:
        for node in other["nodes"]:
            where.setdefault(node, other["id"])
    out = ["// The map of the screens, made by scripts/guide/guidedata.py from docs/guide/data.",
           "digraph screens {",
           '  graph [rankdir=TB, nodesep=0.25, ranksep=0.45, fontname="DejaVu Sans", bgcolor=white, pad=0.15];',
           '  node [shape=plain, fontname="DejaVu Sans", fontsize=17];',
           '  edge [fontname="DejaVu Sans", fontsize=17, color="#444444", arrowsize=0.8];']
    edges = {}
    for t in transitions:
        key = (t["start"]["node"], t["to"]["node"])
        if (key[0] in inside or key[1] in inside) and key[0] in reached and key[1] in reached:
            edges.setdefault(key, []).append(tr(t["label"]))
    drawn = [node for node in shown if node in inside or any(node in key for key in edges)]
    for node in drawn:
        state = shown[node]
        name = esc(tr(state["name"]))
        if node not in inside:
            part_word = "carte" if LANG == "fr" else "map"
            label = f"{name}<BR/>({part_word} {where[node]})" if node in where and part else name
            out.append(f'  "{node}" [shape=box, style="dashed,rounded", color="#888888", label=<{label}>];')
        elif state["screen"] == OFF_SCREEN:
            out.append(f'  "{node}" [shape=box, style=rounded, color="#888888", margin="0.15,0.1", label=<{name}>];')
        else:
            image = os.path.join(thumbs, state["id"] + ".png")
            out.append(f'  "{node}" [label=<<TABLE BORDER="1" CELLBORDER="0" CELLSPACING="2" CELLPADDING="1" '
                       f'COLOR="#888888"><TR><TD><IMG SRC="{image}"/></TD></TR><TR><TD>{name}</TD></TR></TABLE>>];')
    for (start, to), labels in edges.items():
        label = "\\n".join(labels).replace('"', '\\"')
        out.append(f'  "{start}" -> "{to}" [label="{label}"];')
    out.append("}")
    return "\n".join(out) + "\n"


def version():
    """The version written in project() of the top-level CMakeLists.txt, the one place it is written."""
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as lists:
        found = re.search(r"project\([^)]*\bVERSION\s+([0-9][0-9.]*)", lists.read())
    if not found:
        raise TableError("CMakeLists.txt: no VERSION in project()")
    return found.group(1)


def cell(text):
    """A cell of the card: "!" marks a part that resets or recalibrates."""
    parts = []
    for part in text.split("; "):
        parts.append(f"⚠ **{part[1:].strip()}**" if part.startswith("!") else part)
    return "; ".join(parts).replace("|", "\\|")


# The key card's own words, in each language.
CARD_WORDS = {
    "en": dict(
        title="TQ-4 key card · simulator {}",
        intro=["⚠ marks what resets values or changes the calibration. Every line is played by the tests against",
               "the instrument, from [`docs/guide/data`](guide/data/); the [user's guide](guide.md) explains the",
               "screens. To print: [`keycard.pdf`](keycard.pdf), one landscape A4 page."],
        picture="![The window: 1 LED, 2 LCD, 3 F1, 4 knob, 5 F2, 6 Clockwise (left) and AntiClockwise (right), "
                "7 ON, 8 OFF, 9 and 10 the Y and Z sliders, 11 Calibrate, 12 KeyFast, 13 the orientation buttons]"
                "(images/window-labelled.png)",
        window="| At the window (number in the picture) | Keyboard, mouse | What it does |",
        screens="| Screen | **F1 ▲** | **F2 ▼** | knob pushed | knob turned |",
        notes=["- ⚠ **Clockwise goes down a list but raises a value**, as F2 ▼ goes down and F1 ▲ raises.",
               "- One key a pass: a key pressed before the last one was handled is lost. Press, look, press again.",
               "- Lists stop at both ends; values wrap round, except the contrast (0 to 57).",
               "- Code 0000: no code. The master code 9718 works only as the current code when changing it."]),
    "fr": dict(
        title="Carte des touches TQ-4 · simulateur {}",
        intro=["⚠ marque ce qui remet des valeurs à zéro ou change l'étalonnage. Chaque ligne est jouée par les",
               "tests sur l'instrument, à partir de [`docs/guide/data`](../guide/data/) ; le [guide de",
               "l'utilisateur](guide.md) explique les écrans. Pour imprimer : [`keycard.pdf`](keycard.pdf), une",
               "page A4 paysage."],
        picture="![La fenêtre : 1 voyant, 2 écran, 3 F1, 4 bouton rotatif, 5 F2, 6 Horaire (à gauche) et "
                "Antihoraire (à droite), 7 ON, 8 OFF, 9 et 10 les curseurs Y et Z, 11 case Étalonnage, 12 case "
                "Touche rapide, 13 boutons d'orientation](../images/window-labelled.png)",
        window="| Fenêtre (n° sur l'image) | Clavier, souris | Effet |",
        screens="| Écran | **F1 ▲** | **F2 ▼** | bouton poussé | bouton tourné |",
        notes=["- ⚠ **Le sens horaire descend dans une liste mais monte une valeur**, comme F2 ▼ descend et F1 ▲ monte.",
               "- Une touche par passe : une touche pressée avant que la précédente soit traitée est perdue. "
               "Appuyer, regarder, appuyer de nouveau.",
               "- Les listes s'arrêtent aux deux bouts ; les valeurs rebouclent, sauf le contraste (0 à 57).",
               "- Code 0000 : pas de code. Le code maître 9718 ne sert que comme code actuel, pour changer le code."]),
}


def keycard(states, card, window):
    words = CARD_WORDS[LANG]
    rows_ = {}
    for item in card:
        rows_.setdefault(item["state"]["id"], {}).setdefault(item["column"], []).append(tr(item["text"]))

    out = ["# " + words["title"].format(version()), ""] + words["intro"] + ["", words["picture"], "",
           words["window"], "|---|---|---|"]
    for control in window:
        out.append(f"| {cell(tr(control['control']))} | {cell(tr(control['keyboard']))} | {cell(tr(control['text']))} |")
    out += ["", words["screens"], "|---|---|---|---|---|"]
    for ident, columns in rows_.items():
        cells = [cell("; ".join(columns.get(column, ["—"]))) for column in COLUMNS]
        out.append(f"| {tr(states[ident]['card'])} | " + " | ".join(cells) + " |")
    out += [""] + words["notes"] + [""]
    return "\n".join(out)


def main(argv):
    global LANG, FRENCH
    if argv[1:3] in (["--lang", "en"], ["--lang", "fr"]):
        LANG = argv[2]
        argv = argv[:1] + argv[3:]
    commands = {"checks": 3, "thumbs": 3, "dot": (3, 4), "maps": 2, "keycard": 2, "version": 2}
    wanted = commands.get(argv[1]) if len(argv) > 1 else None
    if wanted is None or len(argv) not in (wanted if isinstance(wanted, tuple) else (wanted,)):
        sys.stderr.write(__doc__)
        return 2
    command = argv[1]
    try:
        if command == "version":
            print(version())
            return 0
        states, card, transitions = load()
        parts = load_maps(states)
        window = controls()
        if LANG == "fr":
            FRENCH = load_french()
        if command == "checks":
            for state in states.values():
                write(argv[2], f"state-{state['id']}.scn",
                      f"# screens.txt:{state['line']}\n" + "\n".join(reach(state)) + "\n")
            checks = [check for item in card for check in item["checks"]] + transitions
            for check in checks:
                table, line = check["source"].split(".txt:")
                write(argv[2], f"{table}-{int(line):03d}.scn", check_scenario(check))
            for state in states.values():  # the screen's own words, in the LCD's language
                if state.get("texts", {}).get(LANG):
                    lines = reach(state) + ["wait 1"] + [f'expect text "{text}"' for text in state["texts"][LANG]]
                    write(argv[2], f"text-{state['id']}.scn", f"# texts.txt: {state['id']}\n" + "\n".join(lines) + "\n")
            for control in window:
                lines = [f"# {control['source']}: {control['control']}"] + control["steps"]
                lines += [f"expect {then}" for then in control["then"]]
                table, line = control["source"].split(".txt:")
                write(argv[2], f"{table}-{int(line):03d}.scn", "\n".join(lines) + "\n")
        elif command == "thumbs":
            for state in map_states(states, transitions).values():
                if state["screen"] == OFF_SCREEN:
                    continue
                lines = reach(state) + ["wait 1", f"snapshot {state['id']}.png"]
                write(argv[2], f"thumb-{state['id']}.scn", "\n".join(lines) + "\n")
        elif command == "dot":
            part = None
            if len(argv) == 4:
                part = next((p for p in parts if p["id"] == argv[3]), None)
                if part is None:
                    raise TableError(f"maps.txt: no part {argv[3]}")
            sys.stdout.write(dot(states, transitions, argv[2], part, parts))
        elif command == "maps":
            print("\n".join(p["id"] for p in parts))
        else:
            sys.stdout.write(keycard(states, card, window))
        if LANG == "fr" and command == "checks":
            # Every label translated, and no French left for a label that has gone: both the
            # key card and the whole map drawn once to see them all.
            keycard(states, card, window)
            dot(states, transitions, argv[2])
        if LANG == "fr":
            french_faults(stale=command == "checks")
    except TableError as error:
        sys.stderr.write(f"guidedata.py: {error}\n")
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
