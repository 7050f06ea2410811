#!/usr/bin/env bash
# The README's two Python examples that read the uncompressed form by the
# layout, taken from the README as they stand (its first and second python
# blocks), and its iconv line: on an interchange with accented text in UTF-8
# and on one with ISO 8859-1 text. Skipped (status 77) without python3.
#
#   tests/scripts/reading_examples_test.sh MORVAD README
set -u
morvad=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
readme=$2
if ! command -v python3 >/dev/null 2>&1; then
    echo "SKIP: python3 not found, the README's reading examples were not run"
    exit 77
fi
. "${0%/*}/scratch.sh"

# The n-th fenced python block of the README.
block() {
    awk -v want="$1" '/^```python$/ { n++; on = (n == want); next } /^```$/ { on = 0 } on' "$readme"
}
block 1 >"$tmp/by_bytes.py"
block 2 >"$tmp/by_characters.py"
for f in by_bytes by_characters; do
    [ -s "$tmp/$f.py" ] || fail "no python block for $f in $readme"
done

# The examples call morvad by name.
mkdir "$tmp/bin" && ln -s "$morvad" "$tmp/bin/morvad"
export PATH="$tmp/bin:$PATH"
cd "$tmp" || exit 1

# Accented text in UTF-8: a name, a street with a released apostrophe, a
# place and free text, every value fitting its field.
printf '%s\n' "UNB+UNOC:3+SENDER:ZZ+RECEIVER:ZZ+200101:1200+REF1'" \
    "UNH+1+ORDERS:D:96A:UN'" \
    "BGM+220+PO1+9'" \
    "NAD+BY+++Hélène Gärtner Straßenbau GmbH+Rue de l?'Église 5+Zürich++8000+CH'" \
    "FTX+AAI+++Crème brûlée, façade, Ångström:Øresund ñandú'" \
    "QTY+21:5:PCE'" \
    "UNT+6+1'" "UNZ+1+REF1'" >accented.edi
python3 - <<'EOF'
# The same interchange in ISO 8859-1.
open("latin1.edi", "wb").write(open("accented.edi", encoding="utf-8").read().encode("latin-1"))
EOF

# The examples print every field, empty ones too: keep the ones with a value.
keep() { awk 'NF > 3' "$1" >"$1.kept"; }
expect() {
    local got=$1
    keep "$got"
    python3 - "$got.kept" <<'EOF' || fail "$got: $(cat "$got.kept")"
# What both examples print for either file: the values as text.
import sys
values = {
    "BGM": ["1 1 220", "2 1 PO1", "3 1 9"],
    "NAD": ["1 1 BY", "4 1 Hélène Gärtner Straßenbau GmbH", "5 1 Rue de l'Église 5", "6 1 Zürich", "8 1 8000", "9 1 CH"],
    "FTX": ["1 1 AAI", "4 1 Crème brûlée, façade, Ångström", "4 2 Øresund ñandú"],
    "QTY": ["1 1 21", "1 2 000000000000005", "1 3 PCE"],
}
want = [tag + " " + v for tag in ("BGM", "NAD", "FTX", "QTY") for v in values[tag]]
got = open(sys.argv[1], encoding="utf-8").read().splitlines()
sys.exit(0 if got == want else 1)
EOF
}

# UTF-8 text without -utf8: by bytes, decoded as UTF-8.
"$morvad" -q -au accented.edi accented.txt || fail "-au accented.edi"
python3 by_bytes.py accented.txt utf-8 >bytes_utf8.out || fail "by_bytes.py on UTF-8 text"
expect bytes_utf8.out
# UTF-8 text with -utf8: as text, by characters.
"$morvad" -q -strict -au -utf8 accented.edi accented8.txt || fail "-au -utf8 accented.edi"
python3 by_characters.py accented8.txt >chars_utf8.out || fail "by_characters.py on UTF-8 text"
expect chars_utf8.out
# Single-byte text without -utf8: by bytes, decoded as ISO 8859-1.
"$morvad" -q -au latin1.edi latin1.txt || fail "-au latin1.edi"
python3 by_bytes.py latin1.txt latin-1 >bytes_latin1.out || fail "by_bytes.py on ISO 8859-1 text"
expect bytes_latin1.out

# iconv after -au -utf8: one byte a character, the layout's byte columns:
# the file reads by bytes as ISO 8859-1, and is the -au form of latin1.edi.
if command -v iconv >/dev/null 2>&1; then
    iconv -f UTF-8 -t ISO-8859-1 accented8.txt >accented8.latin1.txt || fail "iconv"
    python3 by_bytes.py accented8.latin1.txt latin-1 >iconv.out || fail "by_bytes.py after iconv"
    expect iconv.out
    cmp -s accented8.latin1.txt latin1.txt || fail "iconv of the -utf8 form differs from the -au form of latin1.edi"
else
    echo "iconv not found: its line was not run"
fi

# The byte form of the UTF-8 file is not the character form: the README's
# point. Its NAD line is longer in bytes than in characters.
cmp -s accented.txt accented8.txt && fail "-utf8 changed nothing on accented text"

[ "$fails" -eq 0 ] && echo "reading examples: all passed"
exit $((fails > 0))
