#!/usr/bin/env python3
"""Small inputs that stand for huge outputs, each run once through quillet
under /usr/bin/time -v: an .ods whose row of one 8 MiB cell repeats N times,
an .xlsx whose N rows name one 8 MiB shared string, a CSV whose rule of 1000
members of 16 KB N aliases use (with and without an old aliases file to
compare with), an import of one name given many times, and imports from
sources that never end. Prints, for each,
the input's size, the exit code, the time, the peak memory, the size of
what was written and the first line quillet said: each must stop at a
limit with a clear error, in bounded time and memory."""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import zipfile

MIB = 1 << 20


def write_ods(path, cell, repeats):
    content = ('<?xml version="1.0" encoding="UTF-8"?><office:document-content '
               'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
               'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
               'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2">'
               '<office:body><office:spreadsheet><table:table table:name="Table">'
               '<table:table-row table:number-rows-repeated="%d">'
               '<table:table-cell office:value-type="string"><text:p>A</text:p></table:table-cell>'
               '<table:table-cell office:value-type="string"><text:p>x</text:p></table:table-cell>'
               '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>'
               '</table:table-row></table:table></office:spreadsheet></office:body></office:document-content>'
               % (repeats, cell))
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet")
        z.writestr("content.xml", content)


def write_xlsx(path, cell, rows):
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    sheet = "".join('<row r="%d"><c t="s"><v>0</v></c><c t="inlineStr"><is><t>a%d</t></is></c>'
                    '<c t="s"><v>1</v></c></row>' % (r, r) for r in range(1, rows + 1))
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr("[Content_Types].xml", '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>')
        z.writestr("_rels/.rels", '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % rel)
        z.writestr("xl/_rels/workbook.xml.rels",
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/>'
                   '<Relationship Id="rId2" Type="%s/sharedStrings" Target="sharedStrings.xml"/></Relationships>'
                   % (rel, rel))
        z.writestr("xl/workbook.xml", '<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="Table" sheetId="1" '
                   'r:id="rId1"/></sheets></workbook>' % (main, rel))
        z.writestr("xl/sharedStrings.xml", '<sst xmlns="%s"><si><t>A</t></si><si><t>%s</t></si></sst>' % (main, cell))
        z.writestr("xl/worksheets/sheet1.xml", '<worksheet xmlns="%s"><sheetData>%s</sheetData></worksheet>'
                   % (main, sheet))


def write_rule_csv(path, users, members, member_size):
    with open(path, "w") as f:
        for a in range(users):
            f.write("A,alias%d,big\n" % a)
        f.write("R,big," + ",".join("m%d" % m + "x" * (member_size - 24) + "@example.org"
                                    for m in range(members)) + "\n")


def run(command, stdin=None, shell=False):
    """Runs command under /usr/bin/time -v: exit code, seconds, peak MB and
    the first line quillet said."""
    timed = ["/usr/bin/time", "-v"] + (["/bin/sh", "-c", command] if shell else command)
    result = subprocess.run(timed, stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    err = result.stderr.decode(errors="replace")
    peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", err).group(1))
    clock = re.search(r"Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): (?:(\d+):)?(\d+):([\d.]+)", err)
    seconds = int(clock.group(1) or 0) * 3600 + int(clock.group(2)) * 60 + float(clock.group(3))
    said = [line for line in err.splitlines() if line.startswith("quillet")]
    return result.returncode, seconds, peak / 1024, said[0] if said else ""


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("quillet")
    parser.add_argument("--repeats", type=int, default=300, help="N: rows repeated, or aliases using the rule")
    parser.add_argument("--compared", type=int, default=60, help="aliases using the rule, compared with an old file")
    args = parser.parse_args()
    quillet = os.path.abspath(args.quillet)
    n = args.repeats
    with tempfile.TemporaryDirectory() as d:
        cell = "m" * (8 * MIB)
        ods, xlsx, rules = (os.path.join(d, name) for name in ("table.ods", "table.xlsx", "rules.csv"))
        write_ods(ods, cell, n)
        write_xlsx(xlsx, cell, n)
        write_rule_csv(rules, n, 1000, 16000)
        aliases = os.path.join(d, "aliases")
        old = os.path.join(d, "old")
        with open(old, "w") as f:
            f.write("".join("alias%d: someone\n" % a for a in range(n)))
        # Within every limit, compared with an old file that differs.
        compared = os.path.join(d, "compared.csv")
        write_rule_csv(compared, args.compared, 1000, 16000)
        duplicates = os.path.join(d, "duplicates")
        with open(duplicates, "w") as f:
            f.write("a: b\n" * 400000)
        cases = [
            (".ods, one 8 MiB cell, row repeated %d times" % n, ods, [quillet, "-r", ods, "-o", aliases, "-w", "-x"]),
            (".xlsx, %d rows name one 8 MiB shared string" % n, xlsx,
             [quillet, "-r", xlsx, "-o", aliases, "-w", "-x"]),
            ("CSV, rule of 1000 members of 16 KB used by %d aliases" % n, rules,
             [quillet, "-r", rules, "-o", aliases, "-w", "-x"]),
            ("the same, --check against an old file", rules, [quillet, "--check", "-r", rules, "-o", old]),
            ("CSV, the rule used by %d aliases, --check against an old file" % args.compared, compared,
             [quillet, "--check", "-r", compared, "-o", old]),
            ("--import of 400000 lines of one name", duplicates, [quillet, "--import", duplicates, "-o", aliases]),
        ]
        print("| input | input KB | exit | s | peak MB | written MB | quillet said |")
        print("|---|---|---|---|---|---|---|")
        for name, path, command in cases:
            if os.path.exists(aliases):
                os.remove(aliases)
            code, seconds, peak, said = run(command)
            written = os.path.getsize(aliases) / 1e6 if os.path.exists(aliases) else 0
            print("| %s | %.0f | %d | %.2f | %.0f | %.0f | %s |"
                  % (name, os.path.getsize(path) / 1e3, code, seconds, peak, written, said))
        # Sources that never end: a device, and a pipe of aliases.
        for name, command, shell in [
            ("--import /dev/zero", [quillet, "--import", "/dev/zero"], False),
            ("--import of an endless pipe of aliases", "yes 'a: b' | %s --import /dev/stdin" % quillet, True),
            ("--import of an endless pipe of comments", "yes '# note' | %s --import /dev/stdin" % quillet, True),
        ]:
            code, seconds, peak, said = run(command, shell=shell)
            print("| %s | – | %d | %.2f | %.0f | – | %s |" % (name, code, seconds, peak, said))
    return 0


if __name__ == "__main__":
    sys.exit(main())
