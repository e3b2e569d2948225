#!/usr/bin/env python3
"""Times loading the benchmark's table as a workbook against the same table
as CSV: makes the 100k-alias table (gentable.py), writes its rows as an .ods
(text cells with their paragraphs, as LibreOffice writes them) and as an
.xlsx (shared strings, as Excel writes them), converts each with quillet in
batch mode (-r TABLE -o OUT -w -x, three runs, the median time and the
largest peak memory), checks that all give the same aliases and prints the
times and the goal: a workbook takes at most three times as long as the
CSV."""
import argparse
import csv
import hashlib
import multiprocessing
import os
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
GOAL = 3.0
HEADER_LINES = 5


def rows_of(table):
    with open(table, encoding="utf-8", newline="") as f:
        return [row for row in csv.reader(f)]


def write_ods(rows, path):
    cells = []
    for row in rows:
        cells.append("<table:table-row>")
        for field in row:
            if field:
                cells.append('<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>'
                             % escape(field))
            else:
                cells.append("<table:table-cell/>")
        cells.append("</table:table-row>")
    content = ('<?xml version="1.0" encoding="UTF-8"?><office:document-content '
               'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
               'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
               'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2">'
               '<office:body><office:spreadsheet><table:table table:name="Table">%s'
               '</table:table></office:spreadsheet></office:body></office:document-content>' % "".join(cells))
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet")
        z.writestr("content.xml", content)


def column(c):
    name = ""
    c += 1
    while c:
        c, r = divmod(c - 1, 26)
        name = chr(65 + r) + name
    return name


def write_xlsx(rows, path):
    strings, index, sheet = [], {}, []
    for r, row in enumerate(rows, 1):
        sheet.append('<row r="%d">' % r)
        for c, field in enumerate(row):
            if not field:
                continue
            if field not in index:
                index[field] = len(strings)
                strings.append(field)
            sheet.append('<c r="%s%d" t="s"><v>%d</v></c>' % (column(c), r, index[field]))
        sheet.append("</row>")
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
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
        z.writestr("xl/sharedStrings.xml", '<sst xmlns="%s">%s</sst>'
                   % (main, "".join("<si><t>%s</t></si>" % escape(s) for s in strings)))
        z.writestr("xl/worksheets/sheet1.xml", '<worksheet xmlns="%s"><sheetData>%s</sheetData></worksheet>'
                   % (main, "".join(sheet)))


def make_workbooks(table, folder):
    rows = rows_of(table)
    write_ods(rows, os.path.join(folder, "table.ods"))
    write_xlsx(rows, os.path.join(folder, "table.xlsx"))


def convert(quillet, table, out, runs):
    times = []
    peak = 0
    for _ in range(runs):
        start = time.perf_counter()
        with subprocess.Popen([quillet, "-r", table, "-o", out, "-w", "-x"], stderr=subprocess.PIPE) as run:
            errors = run.stderr.read()
            # The child's peak resident memory, in KiB on Linux.
            _, status, usage = os.wait4(run.pid, 0)
            run.returncode = os.waitstatus_to_exitcode(status)
        times.append(time.perf_counter() - start)
        peak = max(peak, usage.ru_maxrss)
        if run.returncode != 0:
            sys.exit("quillet failed on %s: %s" % (table, errors.decode()))
    # The aliases below the header, as a digest: this process stays small,
    # since a child it starts counts its memory into the child's peak.
    body = hashlib.sha256()
    with open(out, "rb") as f:
        for number, line in enumerate(f):
            if number >= HEADER_LINES:
                body.update(line)
    return statistics.median(times), peak, body.digest()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("quillet")
    parser.add_argument("--aliases", type=int, default=100000)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    quillet = os.path.abspath(args.quillet)
    with tempfile.TemporaryDirectory() as d:
        table = os.path.join(d, "table.csv")
        subprocess.run([sys.executable, os.path.join(HERE, "gentable.py"), str(args.aliases),
                        str(args.aliases // 100), table], check=True)
        # Made in a process of their own, so that this one stays small.
        maker = multiprocessing.Process(target=make_workbooks, args=(table, d))
        maker.start()
        maker.join()
        if maker.exitcode != 0:
            sys.exit("the workbooks could not be made")
        print("| table | file MB | quillet s | / CSV | peak MB | same aliases |")
        print("|---|---|---|---|---|---|")
        base, _, expected = convert(quillet, table, os.path.join(d, "aliases"), args.runs)
        met = True
        for name in ("table.csv", "table.ods", "table.xlsx"):
            path = os.path.join(d, name)
            seconds, peak, body = convert(quillet, path, os.path.join(d, "aliases"), args.runs)
            ratio = seconds / base
            met = met and ratio <= GOAL and body == expected
            print("| %s, %dk aliases | %.1f | %.2f | %.2f | %.0f | %s |" % (name, args.aliases // 1000,
                  os.path.getsize(path) / 1e6, seconds, ratio, peak / 1024, "yes" if body == expected else "NO"))
        print("\nGoal: a workbook loads in at most %.0f times the CSV's time, with the same aliases: %s"
              % (GOAL, "met" if met else "NOT met"))
        return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
