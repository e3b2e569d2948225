#!/bin/bash
# Sources the bash completion and asks it what a user's Tab would get:
#   completion.sh COMPLETION QUILLET SOURCE_DIR
# COMPLETION is the completion file, QUILLET the program it asks for
# sheets and encodings, SOURCE_DIR the project's sources (for a workbook).
set -u
completion=$1
program=$2
source_dir=$3
failed=0

# shellcheck source=/dev/null
source "$completion"
# The completion asks the program by the name typed; this one is found first.
bin=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$bin" "$work"' EXIT
ln -s "$program" "$bin/quillet"
PATH=$bin:$PATH

# What Tab completes at the end of the words given (the last may be '').
complete_words()
{
    COMP_WORDS=(quillet "$@")
    COMP_CWORD=$#
    COMP_LINE="quillet $*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _quillet quillet "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort
}

expect()
{
    local what=$1 got=$2 want=$3
    if [[ $got != "$want" ]]; then
        printf 'FAIL %s\n  got:  %s\n  want: %s\n' "$what" "${got//$'\n'/ | }" "${want//$'\n'/ | }"
        failed=1
    else
        printf 'PASS %s\n' "$what"
    fi
}

cd "$work" || exit 1
mkdir examples
touch export.csv exam.ods extra.pdf other.csv
cp "$source_dir/tests/workbooks/staff.ods" staff.ods

expect "-r ex: tables and folders" "$(complete_words -r ex)" $'exam.ods\nexamples\nexport.csv'
expect "--import ex: any file" "$(complete_words --import ex)" $'exam.ods\nexamples\nexport.csv\nextra.pdf'
expect "--sheet: the workbook's sheets" "$(complete_words -r staff.ods -x --sheet '')" \
    "$(quillet --list-sheets staff.ods | sort)"
expect "--sheet on a CSV table: nothing" "$(complete_words -r export.csv --sheet '')" ''
expect "--enc: the option" "$(complete_words --enc)" '--encoding'
expect "--encoding latin: ICU's names" "$(complete_words --encoding latin | head -n 3)" $'latin-9\nlatin1\nlatin2'
expect "--encoding windows-125: ICU's names" "$(complete_words --encoding windows-125 | head -n 3)" \
    $'windows-1250\nwindows-1251\nwindows-1252'
expect "--sep: the option" "$(complete_words --sep)" '--separator'
expect "--separator: the choices" "$(complete_words --separator '')" $',\n\\;\n\\|\ntab'
# The workbook's sheets are what the program reads in it.
[[ -n $(quillet --list-sheets staff.ods) ]] || { echo "FAIL no sheets listed for staff.ods"; failed=1; }
exit $failed
