#!/usr/bin/env bash
# examples/read_pandas.py on an interchange with accented text: converted
# without -utf8 (read by bytes, as UTF-8 and as ISO 8859-1), with -utf8 and
# with -g, through its function and its --csv option, and with a -layout
# that has more columns than it reads; columns named by element id (--ids),
# with a -T definition whose ids are unknown. Skipped (status 77) where no python3
# with pandas is found.
#
#   tests/scripts/read_pandas_test.sh MORVAD READER
set -u
morvad=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
reader=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
# pandas from Debian (python3-pandas) belongs to the system's python3, which
# may not be the first python3 on the PATH.
python=""
for p in python3 /usr/bin/python3; do
    if command -v "$p" >/dev/null 2>&1 && "$p" -c "import pandas" >/dev/null 2>&1; then
        python=$p
        break
    fi
done
if [ -z "$python" ]; then
    echo "SKIP: no python3 with pandas (Debian: python3-pandas, which scripts/deps.sh installs)"
    exit 77
fi
. "${0%/*}/scratch.sh"
cd "$tmp" || exit 1

printf '%s\n' "UNB+UNOC:3+SENDER:ZZ+RECEIVER:ZZ+200101:1200+REF1'" \
    "UNH+1+ORDERS:D:96A:UN'" \
    "BGM+220+PO1+9'" \
    "NAD+BY+01131116::9++Hélène Gärtner Straßenbau GmbH+Rue de l?'Église 5+Zürich++8000+CH'" \
    "FTX+AAI+++Crème brûlée:Øresund ñandú'" \
    "LIN+1++4000862141404:EN'" "QTY+21:5:PCE'" "PRI+AAA:12.50'" \
    "LIN+2++4000862141411:EN'" "QTY+21:-2'" \
    "UNS+S'" "UNT+11+1'" "UNZ+1+REF1'" >accented.edi
"$python" -c 'open("latin1.edi", "wb").write(open("accented.edi", encoding="utf-8").read().encode("latin-1"))'
"$morvad" -q -strict -au accented.edi bytes.txt || fail "-au"
"$morvad" -q -strict -au -utf8 accented.edi chars.txt || fail "-au -utf8"
"$morvad" -q -strict -au latin1.edi latin1.txt || fail "-au latin1.edi"
"$morvad" -q -strict -au -g -utf8 accented.edi group.txt || fail "-au -g -utf8"
# Messages of three releases, one that only -X knows (converted by the
# default table): with --follow each message is cut by its own release.
printf '%s\n' "UNB+UNOA:2+SENDER+RECEIVER+200101:1200+REF2'" \
    "UNH+1+ORDERS:D:96A:UN'" "BGM+220+PO1+9'" "UNT+2+1'" \
    "UNH+2+ORDERS:D:97A:UN'" "BGM+220+PO2:A1+9'" "UNT+2+2'" \
    "UNH+3+ORDERS:D:01B:UN'" "BGM+220+PO3+9'" "UNT+2+3'" "UNZ+3+REF2'" >mixed.edi
"$morvad" -q -au mixed.edi mixed.txt 2>/dev/null || fail "-au mixed.edi"
# A BGM of the user's: no element ids.
printf '%s\n' "BGM++A3:A3:A3:A35+A70+A3+A3'" >wide.txt
"$morvad" -q -strict -au -utf8 -T wide.txt accented.edi wide.out || fail "-au -T wide.txt"
# A line of a tag that no table holds: left out, and said.
{ cat bytes.txt; echo "XYZ1"; } >unknown.txt

# A morvad whose -layout rows carry more columns, a quoted comma among them.
mkdir bin
cat >bin/morvad <<WRAP
#!/bin/sh
case " \$* " in
*" -layout "*) "$morvad" "\$@" | sed '1s/\$/,id,name/; 2,\$s/\$/,9999,"Name, with comma"/' ;;
*) exec "$morvad" "\$@" ;;
esac
WRAP
chmod +x bin/morvad

"$python" - "$reader" "$morvad" <<'PY' || fail "read_uncompressed: see above"
import os, sys
sys.path.insert(0, os.path.dirname(sys.argv[1]))
import pandas as pd
import read_pandas as r

morvad = sys.argv[2]
bad = []
def same(what, got, want):
    if got != want:
        bad.append(f"{what}: {got!r}, not {want!r}")

runs = {
    "bytes as UTF-8": dict(path="bytes.txt", charset="utf-8"),
    "bytes as ISO 8859-1": dict(path="latin1.txt"),
    "-utf8": dict(path="chars.txt", utf8=True),
    "more -layout columns": dict(path="chars.txt", utf8=True, morvad="bin/morvad"),
    "-g": dict(path="group.txt", utf8=True, group=True),
}
for what, a in runs.items():
    f = r.read_uncompressed(a.pop("path"), "D.96A", **{"morvad": morvad, **a})
    same(what + " tags", sorted(f), sorted(["UNB", "UNH", "BGM", "NAD", "FTX", "LIN", "QTY", "PRI", "UNS", "UNT", "UNZ"]))
    nad, qty = f["NAD"], f["QTY"]
    same(what + " NAD line", list(nad.index), [4])
    same(what + " NAD party", nad["E02C01"].tolist(), ["01131116"])
    same(what + " NAD name", nad["E04C01"].tolist(), ["Hélène Gärtner Straßenbau GmbH"])
    same(what + " NAD street", nad["E05C01"].tolist(), ["Rue de l'Église 5"])
    same(what + " NAD place", nad["E06C01"].tolist(), ["Zürich"])
    same(what + " FTX", f["FTX"]["E04C02"].tolist(), ["Øresund ñandú"])
    same(what + " QTY type", str(qty["E01C02"].dtype), "Int64")
    same(what + " QTY", qty["E01C02"].tolist(), [5, -2])
    same(what + " QTY unit", qty["E01C03"].tolist(), ["PCE", ""])
    same(what + " PRI", f["PRI"]["E01C02"].tolist(), [12.5])
    same(what + " UNT", f["UNT"]["E01C01"].tolist(), [11])
    same(what + " LIN item", f["LIN"]["E01C01"].tolist(), [1, 2])
    same(what + " empty number", bool(pd.isna(f["LIN"]["E05C01"]).all()), True)
    if a.get("group"):
        same(what + " columns", list(qty.columns[:14]), [f"CTX{i:02d}" for i in range(1, 14)] + ["E01C01"])
        same(what + " message", qty["CTX01"].tolist(), [1, 1])
        same(what + " segment", qty["CTX02"].tolist(), [6, 9])
        same(what + " state", qty["CTX03"].tolist(), ["P", "P"])
        same(what + " slot 1", qty["CTX06"].tolist(), [250000001, 250000002])
        same(what + " UNB outside", f["UNB"]["CTX03"].tolist(), [""])
    else:
        same(what + " columns", list(qty.columns), ["E01C01", "E01C02", "E01C03"])
f = r.read_uncompressed("mixed.txt", "D.96A", morvad=morvad, follow=True)
bgm = f["BGM"]
same("--follow BGM columns", list(bgm.columns), sorted(bgm.columns))
same("--follow BGM number", bgm["E02C01"].tolist(), ["PO1", "PO2", "PO3"])
same("--follow BGM version", bgm["E02C02"].tolist(), [None, "A1", None])
same("--follow BGM response", bgm["E03C01"].tolist(), ["9", "9", "9"])
same("--follow UNT", f["UNT"]["E02C01"].tolist(), ["1", "2", "3"])

# --ids: the UN element id where it is known and once in the tag, numbered
# where the tag repeats it (NAD's name and address lines), positional where
# unknown (the -T BGM; the context under -g).
def ids(path, **a):
    return r.read_uncompressed(path, "D.96A", morvad=morvad, ids=True, **a)
f = ids("chars.txt", utf8=True)
qty, nad = f["QTY"], f["NAD"]
same("--ids QTY columns", list(qty.columns), ["C186/6063", "C186/6060", "C186/6411"])
same("--ids QTY type", str(qty["C186/6060"].dtype), "Int64")
same("--ids QTY", qty["C186/6060"].tolist(), [5, -2])
same("--ids NAD columns", list(nad.columns[:6]), ["3035", "C082/3039", "C082/1131", "C082/3055", "C058/3124#1", "C058/3124#2"])
same("--ids NAD columns", list(nad.columns[13:]), ["C080/3036#5", "C080/3045", "C059/3042#1", "C059/3042#2",
                                                   "C059/3042#3", "C059/3042#4", "3164", "3229", "3251", "3207"])
same("--ids NAD name", nad["C080/3036#1"].tolist(), ["Hélène Gärtner Straßenbau GmbH"])
same("--ids NAD street", nad["C059/3042#1"].tolist(), ["Rue de l'Église 5"])
same("--ids NAD place", nad["3164"].tolist(), ["Zürich"])
same("--ids BGM", list(f["BGM"].columns), ["C002/1001", "C002/1131", "C002/3055", "C002/1000", "1004", "1225", "4343"])
same("--ids UNB", list(f["UNB"].columns[:3]), ["S001/0001", "S001/0002", "S002/0004"])
f = ids("wide.out", utf8=True, options=["-T", "wide.txt"])
same("--ids -T BGM", list(f["BGM"].columns), ["E01C01", "E01C02", "E01C03", "E01C04", "E02C01", "E03C01", "E04C01"])
same("--ids -T BGM number", f["BGM"]["E02C01"].tolist(), ["PO1"])
same("--ids -T QTY", list(f["QTY"].columns), ["C186/6063", "C186/6060", "C186/6411"])
f = ids("group.txt", utf8=True, group=True)
same("--ids -g columns", list(f["QTY"].columns), [f"CTX{i:02d}" for i in range(1, 14)] + ["C186/6063", "C186/6060", "C186/6411"])
same("--ids -g slot 1", f["QTY"]["CTX06"].tolist(), [250000001, 250000002])
# --follow finds the release in the header by place, whatever the names; the
# number is 1004 in D.96A, C106/1004 in D.97A.
f = ids("mixed.txt", follow=True)
same("--ids --follow BGM 1004", f["BGM"]["1004"].tolist(), ["PO1", None, "PO3"])
same("--ids --follow BGM C106/1004", f["BGM"]["C106/1004"].tolist(), [None, "PO2", None])
same("--ids --follow BGM C106/1056", f["BGM"]["C106/1056"].tolist(), [None, "A1", None])
# A decimal comma is a decimal mark as the point is (QTY+21:1,5).
same("decimal comma", [str(v) for v in r.numbers(["0000000000001,5", "-000000000000,5", "000000000012.50", "   "])],
     ["1.5", "-0.5", "12.5", "nan"])
same("by_id", r.by_id(["E01C01", "E01C02", "E02C01", "E02C02", "E03C01"], ["?", "C1/1", "?", "C1/1", ""]),
     ["E01C01", "C1/1#1", "E02C01", "C1/1#2", "E03C01"])
for b in bad:
    print(b)
sys.exit(1 if bad else 0)
PY

# The script: --csv writes one file per tag; without it, a list of tags.
"$python" "$reader" --morvad "$morvad" --utf8 --csv out D.96A chars.txt || fail "--csv"
[ "$(ls out | wc -l)" -eq 11 ] || fail "--csv wrote $(ls out | tr '\n' ' ')"
head -n 1 out/QTY.csv | cmp -s - <(echo "line,E01C01,E01C02,E01C03") || fail "QTY.csv header: $(head -n 1 out/QTY.csv)"
sed -n 3p out/QTY.csv | cmp -s - <(echo "10,21,-2,") || fail "QTY.csv row: $(sed -n 3p out/QTY.csv)"
grep -q '^4,BY,01131116,.*,Hélène Gärtner Straßenbau GmbH,.*,Zürich,' out/NAD.csv || fail "NAD.csv: $(cat out/NAD.csv)"
"$python" "$reader" --morvad "$morvad" --utf8 --ids --csv ids D.96A chars.txt || fail "--ids --csv"
head -n 1 ids/QTY.csv | cmp -s - <(echo "line,C186/6063,C186/6060,C186/6411") || fail "--ids QTY.csv header: $(head -n 1 ids/QTY.csv)"
sed -n 3p ids/QTY.csv | cmp -s - <(echo "10,21,-2,") || fail "--ids QTY.csv row: $(sed -n 3p ids/QTY.csv)"
"$python" "$reader" --help | grep -q -- "--ids" || fail "--help lacks --ids"
"$python" "$reader" --morvad "$morvad" --charset utf-8 D.96A unknown.txt >list.out 2>list.err || fail "list"
grep -qx "NAD: 1 rows, columns E01C01 E02C01 .* E09C01" list.out || fail "list: $(cat list.out)"
grep -qx "read_pandas.py: lines of tags the layout lacks, left out: XYZ (1)" list.err || fail "unknown tag: $(cat list.err)"

# A release morvad does not know: its message, status 1.
"$python" "$reader" --morvad "$morvad" D.77X chars.txt >/dev/null 2>bad.err && fail "D.77X: status 0"
grep -qx "read_pandas.py: morvad -layout D.77X: directory D.77X not supported" bad.err || fail "D.77X: $(cat bad.err)"

# A file or the program not found: one line, status 1.
"$python" "$reader" --morvad "$morvad" D.96A missing.txt >/dev/null 2>missing.err && fail "missing.txt: status 0"
grep -qx "read_pandas.py: missing.txt: No such file or directory" missing.err || fail "missing.txt: $(cat missing.err)"
"$python" "$reader" --morvad ./no-morvad D.96A chars.txt >/dev/null 2>missing.err && fail "no program: status 0"
grep -qx "read_pandas.py: ./no-morvad: No such file or directory" missing.err || fail "no program: $(cat missing.err)"

[ "$fails" -eq 0 ] && echo "read_pandas.py: all passed"
exit $((fails > 0))
