#!/usr/bin/env python3
"""Make a generated interchange one that morvad -check finds (nearly) right.

    few_findings.py MORVAD IN OUT

IN is a level A interchange of gen_edifact with one segment per line
(--layout lines). The generator writes the usual segments of each message
type, not always where the message's structure has a place for them: this
drops every segment that `MORVAD -au -check` says is not expected or repeated
beyond a maximum (errors 15, 35, 36), redoes each UNT's segment count, and
asks again until no such finding is left (dropping one can leave the next
unplaced). What is left (a mandatory segment missing here and there) is
counted on standard error. The output depends only on IN and the structures
morvad holds.
"""

import re
import subprocess
import sys

FINDING = re.compile(rb"^Warning: segment '...' at line (\d+): .* \(error (\d+)\)$")
DROPPED = {b"15", b"35", b"36"}


def findings(morvad, path):
    run = subprocess.run([morvad, "-au", "-check", path, "/dev/null"], stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, check=False)
    if run.returncode != 0:
        sys.exit(f"few_findings.py: {morvad} -au -check {path} ended with status {run.returncode}")
    out = []
    for line in run.stderr.splitlines():
        m = FINDING.match(line)
        if m:
            out.append((int(m.group(1)), m.group(2)))
    return out


def recount(lines):
    """Each UNT's segment count: its message's segments, UNH and UNT included."""
    count = 0
    for i, seg in enumerate(lines):
        if seg.startswith(b"UNH+"):
            count = 0
        count += 1
        if seg.startswith(b"UNT+"):
            rest = seg[4:].split(b"+", 1)
            lines[i] = b"UNT+" + str(count).encode() + (b"+" + rest[1] if len(rest) > 1 else b"'")


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: few_findings.py MORVAD IN OUT")
    morvad, src, dst = sys.argv[1:]
    with open(src, "rb") as f:
        lines = f.read().split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    if len(lines) < 3:
        sys.exit("few_findings.py: the input wants one segment per line (gen_edifact --layout lines)")
    for _ in range(20):
        with open(dst, "wb") as f:
            f.write(b"\n".join(lines) + b"\n")
        found = findings(morvad, dst)
        drop = {line for line, code in found if code in DROPPED}
        if not drop:
            break
        lines = [seg for no, seg in enumerate(lines, 1) if no not in drop]
        recount(lines)
    else:
        sys.exit("few_findings.py: segments still unplaced after 20 rounds")
    codes = {}
    for _, code in found:
        codes[code.decode()] = codes.get(code.decode(), 0) + 1
    left = ", ".join(f"{n} of error {c}" for c, n in sorted(codes.items())) or "none"
    print(f"few_findings.py: {len(lines)} segments, findings left: {left}", file=sys.stderr)


if __name__ == "__main__":
    main()
