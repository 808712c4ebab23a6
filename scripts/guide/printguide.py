#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Turns the user's guide into the Markdown that scripts/guide/make-pdf prints.

  printguide.py prepare DOCS WORK [PAGES]   writes WORK/guide.md and the frames it shows
  printguide.py pages PDF                   the page of every heading of the printed guide, as
                                            "anchor page" lines on stdout (read from the PDF)
  printguide.py maps DOCS                   the printed size of the map's labels, one part a line;
                                            exit status 1 when one is below 8 pt
  printguide.py settle PDF                  gives the PDF's creation and change dates one fixed
                                            value (same length, so its offsets hold), so that the
                                            same guide prints to the same bytes
  printguide.py textsize PDF PAGE           the size of most of the page's text, in points
  printguide.py same PDF PDF                exit status 0 when both PDFs say the same words in the
                                            same order (however the lines break), else 1
  printguide.py check PDF DOCS              checks that the PDF says what the guide says: every
                                            heading, exercise, caption and line of a timeline
                                            (each with its frame), the version, and a page
                                            number on every page; exit status 1 with what differs

Paper cannot move, so each animation becomes a numbered strip of its key frames, each beside its
line of the timeline table that follows the animation's caption ("| At | What the LCD shows |":
a frame is the one on the LCD 0.3 s after the time in the row). The parts of the map get a
landscape page each. Headings get the anchors the links use, and with PAGES (the output of
"pages" on an earlier print) every link to a heading says on which page it is.

DOCS is docs/ for the English guide, docs/fr/ for the French one (its timelines may head their
first column "Instant", its exercises "Exercice"; its notes on paper are in French).
"""
import html
import json
import os
import re
import shutil
import subprocess
import sys

# A key frame is the one shown this long after the moment its row names: the screen a key
# has just opened, not the one it left.
SETTLE = 0.3
# The map's part is printed in a box of this many points (A4 landscape less margins, title and
# caption), and its labels are set in this many points by guidedata.py.
MAP_BOX = (785, 498)
MAP_FONT = 17
LEAST_PRINTED = 8.0
# The words the print adds, in each language.
STRIP_NOTE = {"en": "Animation <code>{}.gif</code>, printed as its key frames:",
              "fr": "Animation <code>{}.gif</code>, imprimée en images clés :"}
# The first column of a timeline table, and the word of an exercise, in either language.
TIMELINE = re.compile(r"^\| (At|Instant) \|")
EXERCISE = r"Exerci(?:se|ce)"


def language(docs):
    """The language of the guide in DOCS: docs/fr holds the French edition."""
    return "fr" if os.path.basename(os.path.normpath(docs)) == "fr" else "en"


def repository(docs):
    return os.path.join(docs, "..", "..") if language(docs) == "fr" else os.path.join(docs, "..")


def slug(heading):
    """The anchor a heading gets on the web page, which the guide's links name."""
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return text.replace(" ", "-")


def inline(text):
    """The little Markdown a timeline cell uses, as HTML."""
    text = html.escape(text, quote=False)
    text = re.sub(r"\*\*(.+?)\*\*", r"<b>\1</b>", text)
    text = re.sub(r"`(.+?)`", r"<code>\1</code>", text)
    return text


def frames(gif, folder):
    """The frames of an animation, coalesced into PNGs, with the time each starts, in seconds."""
    delays = subprocess.run(["identify", "-format", "%T\n", gif], check=True, capture_output=True,
                            text=True).stdout.split()
    name = os.path.splitext(os.path.basename(gif))[0]
    pattern = os.path.join(folder, f"{name}-all-%03d.png")
    subprocess.run(["convert", gif, "-coalesce", "+repage", "-strip", "-define", "png:exclude-chunks=date,time",
                    pattern], check=True)
    starts, at = [], 0.0
    for delay in delays:
        starts.append(at)
        at += int(delay) / 100.0
    return [(start, pattern % index) for index, start in enumerate(starts)]


def frame_at(all_frames, seconds):
    chosen = all_frames[0][1]
    for start, path in all_frames:
        if start <= seconds + SETTLE:
            chosen = path
    return chosen


def table(lines, at):
    """The rows of a Markdown table starting at lines[at]: (cells of each row), next line."""
    found = []
    index = at + 2  # the header and the rule
    while index < len(lines) and lines[index].startswith("|"):
        found.append([cell.strip() for cell in lines[index].strip().strip("|").split("|")])
        index += 1
    return found, index


def strip(docs, work, name, rows):
    gif = os.path.join(docs, "guide", "images", name + ".gif")
    folder = os.path.join(work, "print")
    all_frames = frames(gif, folder)
    cells = []
    for number, (when, what) in enumerate(rows, 1):
        seconds = float(when.split()[0])
        path = frame_at(all_frames, seconds)
        kept = os.path.join(folder, f"{name}-{number}.png")
        shutil.copyfile(path, kept)
        cells.append(f'<figure class="frame"><img src="print/{name}-{number}.png" alt="frame {number}">'
                     f'<figcaption><span class="n">{number}</span> <span class="t">{html.escape(when)}</span> '
                     f'{inline(what)}</figcaption></figure>')
    return ['<div class="strip">'] + cells + ["</div>", ""]


def prepare(docs, work, pages):
    os.makedirs(os.path.join(work, "print"), exist_ok=True)
    with open(os.path.join(docs, "guide.md"), encoding="utf-8") as text:
        lines = text.read().split("\n")
    out = []
    pending_gif = None
    numbered = {}
    # The answers start on a page of their own: their heading is the last one before the second
    # mention of the first exercise.
    answers = None
    first = [i for i, line in enumerate(lines) if re.match(rf"^- \*\*{EXERCISE} 1\.1\.\*\*", line)]
    if len(first) >= 2:
        answers = max(i for i in range(first[1]) if lines[i].startswith("## "))
    for line in lines:
        heading = re.match(r"^## (\d+)\. (.+)$", line)
        if heading:
            numbered[heading.group(1)] = slug(line[3:])
    index = 0
    while index < len(lines):
        line = lines[index]
        heading = re.match(r"^(#{1,3}) (.+)$", line)
        gif = re.match(r"^!\[([^]]*)\]\(guide/images/([a-z0-9-]+)\.gif\)$", line)
        mappart = re.match(r"^!\[([^]]*)\]\((guide/map/map-[0-9]+\.png)\)$", line)
        if heading:
            level, title = len(heading.group(1)), heading.group(2)
            mark = ' class="answers"' if index == answers else ""
            out += [f'<h{level} id="{slug(title)}"{mark}>{inline(title)}</h{level}>', ""]
        elif gif:
            if pending_gif:
                raise SystemExit(f"printguide.py: the animation {pending_gif}.gif has no timeline table")
            pending_gif = gif.group(2)
            out.append(f'<p class="strip-note">{STRIP_NOTE[language(docs)].format(pending_gif)}</p>')
        elif mappart:
            caption = lines[index + 2] if index + 2 < len(lines) else ""
            out += ['<div class="mappage">', f'<img class="map" src="{mappart.group(2)}" alt="{html.escape(mappart.group(1))}">',
                    f'<p class="caption">{inline(caption.strip("*"))}</p>', "</div>", ""]
            index += 3
            continue
        elif pending_gif and TIMELINE.match(line):
            rows, index = table(lines, index)
            out += strip(docs, work, pending_gif, rows)
            pending_gif = None
            continue
        else:
            line = re.sub(r"!\[([^]]*)\]\((guide/images/[a-z0-9-]+\.png)\)", r"![\1](\2){.lcd}", paper_links(line))
            # A section named in passing links to it too, so that paper gives its page.
            line = re.sub(r"(?<!\[)\b([Ss]ection) (\d+)\b(?!\]\()",
                          lambda m: f"[{m.group(1)} {m.group(2)}](#{numbered[m.group(2)]})" if m.group(2) in numbered
                          else m.group(0), line)
            if pages:
                line = re.sub(r"\]\(#([\w-]+)\)", lambda m: f"](#{m.group(1)})" + (
                    f"[\u00a0(p.\u00a0{pages[m.group(1)]})]{{.pageref}}" if m.group(1) in pages else ""), line)
            else:
                line = re.sub(r"\]\(#([\w-]+)\)", "](#\\1)[\u00a0(p.\u00a000)]{.pageref}", line)
            out.append(line)
        index += 1
    if pending_gif:
        raise SystemExit(f"printguide.py: the animation {pending_gif}.gif has no timeline table")
    with open(os.path.join(work, "guide.md"), "w", encoding="utf-8") as text:
        text.write("\n".join(out))
    card(docs, work)


def paper_links(line):
    """A link to a file of the repository means nothing on paper: its text stays, the link goes."""
    return re.sub(r"(?<!!)\[([^]]*)\]\((?!#|[a-z]+:)[^)]*\)", r"\1", line)


def card(docs, work):
    with open(os.path.join(docs, "keycard.md"), encoding="utf-8") as text:
        lines = [paper_links(line) for line in text.read().split("\n")]
    with open(os.path.join(work, "keycard.md"), "w", encoding="utf-8") as text:
        text.write("\n\n::: keycard\n" + "\n".join(lines) + "\n:::\n")


def pages(pdf):
    """The page on which each heading of the guide stands, from the printed text."""
    count = int(re.search(r"Pages:\s+(\d+)", subprocess.run(["pdfinfo", pdf], check=True, capture_output=True,
                                                            text=True).stdout).group(1))
    found = {}
    for page in range(1, count + 1):
        text = subprocess.run(["pdftotext", "-f", str(page), "-l", str(page), "-layout", pdf, "-"], check=True,
                              capture_output=True, text=True).stdout
        for line in text.split("\n"):
            line = line.strip()
            start = re.match(r"^(?:[0-9]+\. )?(.)", line)
            if start and start.group(1).isupper() and "(p. " not in line:
                found.setdefault(slug(line), page)
    return found


def map_sizes(docs):
    result = []
    folder = os.path.join(docs, "guide", "map")
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".png"):
            continue
        size = subprocess.run(["identify", "-format", "%w %h", os.path.join(folder, name)], check=True,
                              capture_output=True, text=True).stdout.split()
        width, height = (int(v) * 0.75 for v in size)  # Graphviz draws 96 pixels an inch
        scale = min(1.0, MAP_BOX[0] / width, MAP_BOX[1] / height)
        result.append((name, MAP_FONT * scale))
    return result


FOOTER = re.compile(r"(?:TQ-4 user.s guide|Guide de l.utilisateur TQ-4) · page (\d+) (?:of|sur) (\d+)")


def plain(text):
    """Text as the PDF shows it, from Markdown or from pdftotext, in one form for comparing:
    no markup, typographic quotes and dashes as typed, no page references, one space between words."""
    text = re.sub(r"<!--.*?-->", "", text)
    text = re.sub(r"!?\[([^]]*)\]\([^)]*\)", r"\1", text)
    text = re.sub(r"\[([^]]*)\]\{[^}]*\}", r"\1", text)
    text = text.replace("\\*", "\0").replace("**", "").replace("*", "").replace("\0", "*").replace("`", "")
    text = text.replace("\\|", "|").replace("\\", "")
    for fancy, typed in (("“", '"'), ("”", '"'), ("‘", "'"), ("’", "'"), ("…", "..."), ("\u00a0", " "), ("\u00ad", "")):
        text = text.replace(fancy, typed)
    text = re.sub(r"\s*\(p\. ?\d+\)", "", text)
    # pdftotext joins a word broken at a hyphen at the end of a line, and drops the hyphen.
    text = re.sub(r"-\s+", "", text).replace("-", "")
    return " ".join(text.split())


def fragments(docs):
    """What the printed guide must say: (kind, text) for every heading, exercise, caption and
    timeline line of docs/guide.md."""
    with open(os.path.join(docs, "guide.md"), encoding="utf-8") as text:
        lines = text.read().split("\n")
    found = []
    index = 0
    while index < len(lines):
        line = lines[index]
        if re.match(r"^#{1,3} ", line):
            found.append(("heading", plain(line.lstrip("#"))))
        elif re.match(rf"^- \*\*{EXERCISE} \d+\.\d+\.\*\*", line):
            item = [line[2:]]
            while index + 1 < len(lines) and lines[index + 1].startswith("  "):
                index += 1
                item.append(lines[index])
            found.append(("exercise", plain(" ".join(item))))
        elif line.startswith("*") and not line.startswith("**") and lines[index - 1] == "" and \
                index >= 2 and lines[index - 2].startswith("!["):
            item = [line]
            while not item[-1].rstrip().endswith("*") and index + 1 < len(lines):
                index += 1
                item.append(lines[index])
            found.append(("caption", plain(" ".join(item))))
        elif TIMELINE.match(line):
            index += 2
            number = 1
            while index < len(lines) and lines[index].startswith("|"):
                when, what = [cell.strip() for cell in lines[index].strip().strip("|").split("|")]
                found.append(("timeline", plain(f"{number} {when} {what}")))
                number += 1
                index += 1
            continue
        index += 1
    return found


def check(pdf, docs):
    info = subprocess.run(["pdfinfo", pdf], check=True, capture_output=True, text=True).stdout
    count = int(re.search(r"Pages:\s+(\d+)", info).group(1))
    problems = []
    pages_text = []
    for page in range(1, count + 1):
        text = subprocess.run(["pdftotext", "-raw", "-f", str(page), "-l", str(page), pdf, "-"], check=True,
                              capture_output=True, text=True).stdout
        pages_text.append(text)
        footer = FOOTER.search(text)
        if not footer or footer.groups() != (str(page), str(count)):
            problems.append(f"page {page} does not say \"page {page} of {count}\" at its foot")
    whole = plain(FOOTER.sub(" ", "\n".join(pages_text)))
    kinds = {}
    for kind, text in fragments(docs):
        kinds[kind] = kinds.get(kind, 0) + 1
        if text not in whole:
            problems.append(f"the {kind} \"{text[:90]}\" is not in the PDF")
    with open(os.path.join(docs, "guide.md"), encoding="utf-8") as text:
        version = re.search(r"<!-- version:[^>]*-->\*\*([^*]+)\*\*", text.read())
    if not version or f"version {version.group(1)}" not in whole:
        problems.append("the PDF does not name the version the guide names")
    with open(os.path.join(repository(docs), "CMakeLists.txt"), encoding="utf-8") as lists:
        written = re.search(r"project\([^)]*\bVERSION\s+([0-9][0-9.]*)", lists.read())
    if version and written and version.group(1) != written.group(1):
        problems.append(f"the guide names the version {version.group(1)}, CMakeLists.txt {written.group(1)}")
    images = subprocess.run(["pdfimages", "-list", pdf], check=True, capture_output=True, text=True).stdout
    pictures = len(re.findall(r"\n +\d+ +\d+ +image", images))
    if pictures < kinds.get("timeline", 0):
        problems.append(f"the PDF holds {pictures} pictures, fewer than the {kinds.get('timeline', 0)} frames of the strips")
    for problem in problems:
        print(f"{pdf}: {problem}")
    if problems:
        return 1
    summary = ", ".join(f"{n} {kind}s" for kind, n in sorted(kinds.items()))
    print(f"{pdf}: {count} numbered pages; says the guide's {summary} and its version")
    return 0


def settle(pdf):
    with open(pdf, "rb") as data:
        content = data.read()
    content = re.sub(rb"/(CreationDate|ModDate) \(D:\d{14}", rb"/\1 (D:20000101000000", content)
    with open(pdf, "wb") as data:
        data.write(content)
    return 0


def words(pdf):
    text = subprocess.run(["pdftotext", "-raw", pdf, "-"], check=True, capture_output=True, text=True).stdout
    return plain(FOOTER.sub(" ", text))


# A line of DejaVu Sans, from its highest to its lowest point, is this many times its size.
DEJAVU_LINE = 1.1638


def textsize(pdf, page):
    """The size in points of most words on the page, from the height of their boxes."""
    boxes = subprocess.run(["pdftotext", "-bbox", "-f", page, "-l", page, pdf, "-"], check=True,
                           capture_output=True, text=True).stdout
    heights = {}
    for low, high in re.findall(r'yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)"', boxes):
        size = round((float(high) - float(low)) / DEJAVU_LINE, 1)
        heights[size] = heights.get(size, 0) + 1
    return max(heights, key=heights.get) if heights else 0.0


def main(argv):
    if len(argv) >= 4 and argv[1] == "prepare":
        known = {}
        if len(argv) == 5:
            with open(argv[4], encoding="utf-8") as text:
                known = json.load(text)
        prepare(argv[2], argv[3], known)
        return 0
    if len(argv) == 3 and argv[1] == "pages":
        json.dump(pages(argv[2]), sys.stdout, sort_keys=True, indent=0)
        return 0
    if len(argv) == 4 and argv[1] == "textsize":
        print(textsize(argv[2], argv[3]))
        return 0
    if len(argv) == 4 and argv[1] == "same":
        return 0 if words(argv[2]) == words(argv[3]) else 1
    if len(argv) == 3 and argv[1] == "settle":
        return settle(argv[2])
    if len(argv) == 4 and argv[1] == "check":
        return check(argv[2], argv[3])
    if len(argv) == 3 and argv[1] == "maps":
        small = 0
        for name, points in map_sizes(argv[2]):
            print(f"{name}: labels printed at {points:.1f} pt")
            small += points < LEAST_PRINTED
        return 1 if small else 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
