#!/bin/sh
# Makes the workbooks the tests read from staff.fods (written by hand: text,
# numbers, formulas, notes, merged, repeated and empty cells, two sheets)
# with LibreOffice, which stores the formulas' results, and its CSV export
# of the first sheet, which the tests hold them to. Run by hand when
# staff.fods changes; needs libreoffice-calc-nogui.
set -eu
cd "$(dirname "$0")"
soffice --headless --convert-to ods staff.fods
soffice --headless --convert-to xlsx staff.fods
soffice --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1' --outdir export staff.fods
mv export/staff.csv staff-export.csv
rmdir export
