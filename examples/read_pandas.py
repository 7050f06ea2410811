#!/usr/bin/env python3
"""Read an uncompressed file of morvad into pandas: one DataFrame per tag.

    read_pandas.py [options] RELEASE FILE

FILE is the output of `morvad -au` or `-bu` for messages of RELEASE (any name
`morvad -layout` takes: D.96A, S.93A, I.97A, default); with --follow, RELEASE
holds up to the first message header (as -D), and from each message header
on, the release it names, as in the conversion (a release morvad does not
know: the default table). The columns come from `morvad -layout`, whose
columns are read by their names: E01C01, E01C02 ... by element and component
(three digits where a tag counts more than 99), and under -g first CTX01 to
CTX13, the context (message, segment, state, entry, depth, then the eight
slots, each group number times 10^7 plus occurrence). With --ids a column
is named by the UN element id of the `id` column of -layout instead:
C186/6060 for QTY E01C02, 1004 for BGM E02C01; where the id is ? (unknown,
as for every field of a -T definition) the column keeps its E..C.. name, and
an id the tag holds more than once (C080/3036, the five party names of NAD)
is numbered in line order: C080/3036#1 to C080/3036#5.
Alphanumeric fields are text without trailing blanks (their leading zeros
stay), numeric fields numbers (whole numbers as Int64, others as float;
blanks are missing values). A frame's index is the line number in FILE.

Options:
  --utf8          FILE was made with -utf8: columns count characters
  --charset CS    FILE was made without -utf8: decode each field with CS
                  (default latin-1, the ISO 8859-1 of UNOC; utf-8 for UNOW)
  -g              FILE was made with -g
  --follow        each message header's release, as above
  -I              with --follow: FILE was made with -I
  --ids           name the columns by element id, as above
  -X, -T FILE     passed on to morvad -layout, as given to the conversion
  --csv DIR       write one CSV file per tag, DIR/TAG.csv (UTF-8)
  --morvad PROG   the program (default: morvad on the PATH)

Without --csv it prints the tags, rows and columns it read. As a module:
read_uncompressed(path, release, ...) gives the dict of DataFrames.
"""
import argparse
import csv
import io
import os
import re
import subprocess
import sys
from collections import Counter

import pandas as pd

WHOLE = re.compile(r"-?[0-9]+")


def by_id(names, ids):
    """Column names by element id: the positional name where the id is ?,
    the id where the tag holds it once, else the id and #1, #2 ... in order."""
    count, seen = Counter(ids), Counter()
    named = []
    for name, i in zip(names, ids):
        if i in ("?", ""):
            named.append(name)
        elif count[i] == 1:
            named.append(i)
        else:
            seen[i] += 1
            named.append(f"{i}#{seen[i]}")
    return named


def layout_of(release, morvad="morvad", options=(), ids=False):
    """The fields of every tag, from morvad -layout, by tag: (name, type, start,
    end, (element, component)); with `ids`, named as by_id says."""
    rows = subprocess.run([morvad, *options, "-layout", release],
                          capture_output=True, text=True, check=True).stdout
    fields = {}
    for f in csv.DictReader(io.StringIO(rows)):
        fields.setdefault(f["tag"], []).append(f)
    layout = {}
    for tag, rows in fields.items():
        wide = any(int(f["element"]) > 99 or int(f["component"]) > 99 for f in rows)
        name = "E{:03d}C{:03d}" if wide else "E{:02d}C{:02d}"
        places = [(int(f["element"]), int(f["component"])) for f in rows]
        names = ["CTX{:02d}".format(e) if tag == "CTX" else name.format(e, c) for e, c in places]
        if ids and tag != "CTX":
            names = by_id(names, [f.get("id") or "?" for f in rows])
        layout[tag] = [(n, f["type"], int(f["start"]) - 1, int(f["end"]), place)
                       for n, f, place in zip(names, rows, places)]
    return layout


def numbers(values):
    """A numeric column: Int64 where every value is whole, else float (a
    decimal comma, which EDIFACT allows beside the point, read as a point)."""
    values = [(v or "").strip() or None for v in values]
    if all(v is None or WHOLE.fullmatch(v) for v in values):
        return pd.array([None if v is None else int(v) for v in values], dtype="Int64")
    values = [v and v.replace(",", ".", 1) for v in values]
    return pd.to_numeric(pd.Series(values, dtype="object"), errors="coerce").to_numpy()


def header_releases(version, code, interactive):
    """The names -layout may take for a message header's version and release
    code, first choice first, as the conversion chooses; the default table last."""
    if len(code) == 3 and code.isdigit():
        names = [f"{code[:2]}.{code[2]}"]  # 911: 91.1
    else:
        names = (["I." + code] if interactive else []) + (["S." + code] if version == "S" else []) + ["D." + code]
    return names + ["default"]


def read_uncompressed(path, release, utf8=False, charset="latin-1", group=False,
                      morvad="morvad", options=(), follow=False, interactive=False, ids=False):
    """One DataFrame per tag of the uncompressed file at `path`, cut by the
    layout of `release`; with `follow`, from each message header on by the
    layout of the release it names (`interactive`: as converted with -I);
    with `ids`, the columns named by element id (by_id)."""
    options = [*options, *(["-g"] if group else [])]
    layouts = {}

    def layout(name):
        if name not in layouts:
            try:
                layouts[name] = layout_of(name, morvad, options, ids)
            except subprocess.CalledProcessError:
                layouts[name] = None  # a release this morvad does not know
        return layouts[name]

    try:
        current = layouts[release] = layout_of(release, morvad, options, ids)
    except subprocess.CalledProcessError as e:
        sys.exit(f"read_pandas.py: morvad -layout {release}: {e.stderr.strip()}")
    context = current.get("CTX", [])
    ctx_names = {name for name, *_ in context}
    skip = 98 if group else 0
    rows, kinds, unknown = {}, {}, {}
    if utf8:
        source = open(path, encoding="utf-8", errors="surrogateescape", newline="\n")
    else:
        source = open(path, "rb")
    with source:
        for number, line in enumerate(source, 1):
            tag = line[skip:skip + 3]
            if not utf8:
                tag = tag.decode("latin-1")
            fields = None if group and tag == "CTX" else current.get(tag)
            if fields is None:
                unknown[tag] = unknown.get(tag, 0) + 1
                continue
            cut = {name: line[start:end] for name, _, start, end, _ in context + fields}
            if not utf8:  # by bytes: each field decoded on its own
                cut = {name: c.decode(charset, errors="surrogateescape") for name, c in cut.items()}
            rows.setdefault(tag, []).append((number, cut))
            for name, kind, _, _, place in context + fields:  # CTX first, then by place
                kinds.setdefault(tag, {}).setdefault(name, ((name not in ctx_names, place), kind))
            if follow and tag == "UNH":
                at = {place: cut[name].strip() for name, _, _, _, place in fields}
                names = header_releases(at.get((2, 2), ""), at.get((2, 3), ""), interactive)
                current = next(l for l in map(layout, names) if l is not None)
    if unknown:
        print("read_pandas.py: lines of tags the layout lacks, left out: " +
              ", ".join(f"{t.strip() or '(empty)'} ({n})" for t, n in sorted(unknown.items())), file=sys.stderr)
    frames = {}
    for tag, tag_rows in rows.items():
        columns = {}
        # CTX first, then by element and component (its first place under --follow)
        for name, (_, kind) in sorted(kinds[tag].items(), key=lambda k: (k[1][0], k[0])):
            values = [cut.get(name) for _, cut in tag_rows]
            columns[name] = numbers(values) if kind == "N" else [v and v.rstrip() for v in values]
        frames[tag] = pd.DataFrame(columns, index=pd.Index([n for n, _ in tag_rows], name="line"))
    return frames


def main():
    p = argparse.ArgumentParser(description="Read an uncompressed file of morvad into one DataFrame per tag.")
    p.add_argument("release")
    p.add_argument("file")
    p.add_argument("--utf8", action="store_true", help="the file was made with -utf8")
    p.add_argument("--charset", default="latin-1", help="the character set of a file made without -utf8")
    p.add_argument("-g", dest="group", action="store_true", help="the file was made with -g")
    p.add_argument("--follow", action="store_true",
                   help="from each message header on, the layout of the release it names")
    p.add_argument("-I", dest="interactive", action="store_true",
                   help="with --follow: the file was made with -I")
    p.add_argument("--ids", action="store_true",
                   help="name the columns by UN element id (C186/6060) where -layout knows it and "
                        "the tag holds it once; an id held more than once numbered in line order "
                        "(C080/3036#1, #2 ...); an unknown id (?) keeps the name E01C02")
    p.add_argument("-X", dest="later", action="store_true", help="the later releases (-X)")
    p.add_argument("-T", dest="definitions", action="append", default=[], metavar="FILE",
                   help="a -T file of the conversion")
    p.add_argument("--csv", metavar="DIR", help="write DIR/TAG.csv for every tag")
    p.add_argument("--morvad", default="morvad", help="the program")
    a = p.parse_args()
    options = (["-X"] if a.later else []) + [x for f in a.definitions for x in ("-T", f)]
    try:  # a file or the program not found: one line and status 1, no traceback
        frames = read_uncompressed(a.file, a.release, a.utf8, a.charset, a.group, a.morvad, options,
                                   a.follow, a.interactive, a.ids)
        if a.csv:
            os.makedirs(a.csv, exist_ok=True)
            for tag, frame in frames.items():
                frame.to_csv(os.path.join(a.csv, tag + ".csv"), encoding="utf-8", errors="surrogateescape")
    except OSError as e:
        sys.exit(f"read_pandas.py: {e.filename}: {e.strerror}")
    if not a.csv:
        for tag, frame in frames.items():
            print(f"{tag}: {len(frame)} rows, columns {' '.join(frame.columns)}")


if __name__ == "__main__":
    main()
