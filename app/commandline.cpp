#include "app/commandline.h"
#include "app/optionstore.h"

#include "core/conversion.h"

#include <QCoreApplication>

namespace {

struct KnownOption
{
    const char *name;
    bool takesValue;
    const char *valueName = QT_TRANSLATE_NOOP("main", "a file name");
};

const KnownOption knownOptions[] = {
    { "-r", true },
    { "-w", false },
    { "-x", false },
    { "-o", true },
    { "--output", true },
    { "--check", false },
    { "--import", true },
    { "--factor", false },
    { "--encoding", true, QT_TRANSLATE_NOOP("main", "an encoding name") },
    { "--separator", true, QT_TRANSLATE_NOOP("main", "a separator") },
    { "--help", false },
    { "--version", false },
};

const KnownOption *knownOption(const QString &name)
{
    for (const KnownOption &option : knownOptions) {
        if (name == QLatin1String(option.name))
            return &option;
    }
    return nullptr;
}

QString tr(const char *text)
{
    return QCoreApplication::translate("main", text);
}

const QString standardInput = QStringLiteral("-");

// The store takes the "-" of "-r -" for an option of its own, right after
// a "-r" without a value.
bool isStandardInputAt(const OptionStore &store, int i)
{
    return i > 0 && store.allNames.at(i) == standardInput
            && store.allNames.at(i - 1) == QLatin1String("-r") && store.allValues.at(i - 1).isEmpty();
}

bool readsStandardInputAt(const OptionStore &store, int i)
{
    return i + 1 < store.allNames.size() && isStandardInputAt(store, i + 1);
}

// Options that make sense only together with others.
QString combinationError(const OptionStore &store)
{
    const bool batch = store.contains(QStringLiteral("-x")) || store.contains(QStringLiteral("--check"));
    const bool output = store.contains(QStringLiteral("-o")) || store.contains(QStringLiteral("--output"));
    if (store.contains(QStringLiteral("--check"))) {
        if (store.contains(QStringLiteral("-w")))
            return tr("--check writes nothing; leave out -w");
        if (!store.contains(QStringLiteral("-r")))
            return tr("--check needs a table: -r FILE");
    }
    if (store.contains(QStringLiteral("-o")) && store.contains(QStringLiteral("--output")))
        return tr("-o and --output name the same file; give one of them");
    if (store.contains(QStringLiteral("--import"))) {
        for (const char *other : { "-r", "-w", "-x", "--check", "--encoding", "--separator" }) {
            if (store.contains(QLatin1String(other)))
                return tr("--import makes a table and converts nothing; leave out %1").arg(QLatin1String(other));
        }
        return QString();
    }
    if (store.contains(QStringLiteral("--factor")))
        return tr("--factor needs --import FILE");
    if (output && !store.contains(QStringLiteral("-w")) && !store.contains(QStringLiteral("--check")))
        return tr("-o needs -w or --check");
    // The window writes "aliases" in the current directory and reads no pipe.
    if (output && !batch)
        return tr("-o works only with -x or --check");
    if (tableArgument(store) == standardInput && !batch)
        return tr("-r - (standard input) works only with -x or --check");
    return QString();
}

QString usage()
{
    return usageLine() + tr(
        "Turns a CSV table into a mail system's \"aliases\" file.\n"
        "\n"
        "  -r FILE             load the CSV table FILE and build the aliases lines;\n"
        "                      -r - reads the table from standard input\n"
        "  -w                  write \"aliases\" in the current directory\n"
        "  -o, --output FILE   write (or, with --check, compare with) FILE instead\n"
        "  --check             load and check the table, write nothing, print a summary\n"
        "                      and what a write would change; needs no -x\n"
        "  -x                  exit when done instead of opening the window for use\n"
        "  --import FILE       turn the aliases file FILE into a table (UTF-8) on\n"
        "                      standard output, or in the file -o names; no window\n"
        "  --factor            with --import: member lists that several aliases share\n"
        "                      become rules\n"
        "  --encoding NAME     read a table without a byte-order mark in the encoding\n"
        "                      NAME (windows-1252, latin1, utf-8, ...), not the locale's\n"
        "  --separator C       fields are separated by the character C (';', or a tab\n"
        "                      written \"tab\") instead of a comma\n"
        "  --help              show this text\n"
        "  --version           show the name and version\n"
        "\n"
        "The actions always run in the order -r, -w, -x. With -x or --check no\n"
        "window is opened and no display is needed, and nothing is printed when\n"
        "all is well but the summary of --check. -o and -r - need -x or --check\n"
        "(-o also goes with --import).\n"
        "\n"
        "CSV rows, by their first field:\n"
        "  R,key,field...    a rule: key stands for the fields in every other row\n"
        "  A,name,member...  an alias line \"name:<TAB>member, member\"\n"
        "  C,text...         a comment line \"# text\"\n"
        "  (empty line)      a blank line; a field starting with # ends a row\n"
        "\n"
        "Blanks around fields are dropped. Alias names holding blanks or any of\n"
        "( ) < > [ ] @ % , ; : \\ \" are written in double quotes.\n"
        "\n"
        "Warnings name the CSV line; the lines are still built: rows of another\n"
        "kind (and a hint when the table looks separated otherwise), alias names\n"
        "given twice (letter case aside; only the first takes effect), aliases\n"
        "without members (no line: the mail system would reject it), names\n"
        "holding @ or a tab, members holding a blank (a missing comma?), rule keys\n"
        "that are row kinds, alias names or the keys of other rules.\n"
        "\n"
        "The load fails on bytes that are not valid in the table's encoding, on\n"
        "control characters other than tab (not a text table?), on a line over\n"
        "16 Mi characters, and on a table over 1 GiB, 32 Mi rows or 64 Mi fields.\n"
        "\n"
        "\"aliases\" is replaced whole or not at all, keeping its mode (and, for\n"
        "root, its owner and group), and never by a table that gave no alias\n"
        "line, a failed load or no load at all. Before it is replaced, its\n"
        "aliases are compared with the new ones (+N added, -M removed, ~K changed\n"
        "in the log pane). A symbolic link in its place is followed only when it\n"
        "is owned by you or root and leads to a regular file, or to no file in a\n"
        "directory you may write.\n"
        "\n"
        "Exit status: 0 when every action succeeded; with -x, 1 when the table\n"
        "could not be loaded or \"aliases\" was not written (the old file is then\n"
        "left as it was; the reason is on standard error); 2 for a command line\n"
        "that can't be run. --check exits 0 for a clean table, 2 when the load\n"
        "warned, 1 when it failed or a write would be refused.\n"
        "\n"
        "The way in from an existing aliases file: import it, check the table\n"
        "against the file, then convert:\n"
        "  quillet --import /etc/aliases --factor -o table.csv\n"
        "  quillet --check -r table.csv -o /etc/aliases\n"
        "  quillet -r table.csv -o /etc/aliases -w -x && newaliases\n"
        "--import reads the file as the mail system does: comment lines become C\n"
        "rows, runs of blank lines an empty row, aliases A rows, in the file's\n"
        "order. What the mail system ignores or takes otherwise (rejected lines,\n"
        "duplicate names) is warned about with its line. Before the table is\n"
        "written it is converted in memory and read back as the mail system\n"
        "reads it; the import fails (exit 1, nothing written) when the aliases\n"
        "would differ, or when a name or member can't be a table field (one\n"
        "holding a double quote, starting with \"#\" or a blank, ...), naming\n"
        "its line. A comment loses double quotes and the \"#\" it starts with.\n"
        "--factor writes a shared member list (whole, its first or last members,\n"
        "or those after a first member of its own) once as a rule under a key\n"
        "made from the names using it (list:staff+3more, head:..., tail:...,\n"
        "part:...) when that shortens the table.\n"
        "\n"
        "Examples:\n"
        "  quillet --check -r table.csv -o /etc/aliases\n"
        "  quillet -r table.csv -o /etc/aliases -w -x && newaliases\n"
        "  in a crontab (cron mails what a job prints, so only trouble is mailed):\n"
        "  15 * * * * quillet -r /srv/mail/table.csv -o /etc/aliases -w -x && newaliases\n");
}

} // namespace

QString usageLine()
{
    return tr("Usage: quillet [-r FILE] [-w] [-o FILE] [--check] [-x] [--encoding NAME] [--separator C]\n"
              "       quillet --import FILE [--factor] [-o FILE]\n");
}

QString earlyAnswer(const OptionStore &store)
{
    if (store.contains(QStringLiteral("--help")))
        return usage();
    if (store.contains(QStringLiteral("--version")))
        return QStringLiteral("quillet " QUILLET_VERSION "\n");
    return QString();
}

QString usageError(const OptionStore &store, int argc, char **argv)
{
    // The store records nothing before the first option.
    if (argc > 1 && argv[1][0] != '-')
        return tr("stray argument \"%1\"").arg(QString::fromLocal8Bit(argv[1]));
    for (int i = 0; i < store.allNames.size(); ++i) {
        const QString &name = store.allNames.at(i);
        const QString &value = store.allValues.at(i);
        const QString &rest = store.allRests.at(i);
        if (isStandardInputAt(store, i)) {
            if (!rest.isEmpty())
                return tr("stray argument \"%1\" after -r -").arg(rest);
            continue;
        }
        const KnownOption *option = knownOption(name);
        if (!option)
            return tr("unknown option %1").arg(name);
        // Only the first would count; the second was surely meant to.
        if (store.allNames.count(name) > 1)
            return tr("%1 is given twice").arg(name);
        if (readsStandardInputAt(store, i))
            continue;
        if (!option->takesValue) {
            if (!rest.isEmpty())
                return tr("stray argument \"%1\" after %2").arg(rest, name);
        } else if (value.isEmpty()) {
            return tr("%1 needs %2").arg(name, tr(option->valueName));
        } else if (rest != value) {
            return tr("stray argument \"%1\" after %2 %3").arg(rest.mid(value.size() + 1), name, value);
        }
    }
    const QString encoding = store.value(QStringLiteral("--encoding"), QString());
    if (!encoding.isEmpty() && !TextEncoding::named(encoding.toLatin1()).isValid())
        return tr("unknown encoding \"%1\"").arg(encoding);
    QChar separator;
    const QString separatorName = store.value(QStringLiteral("--separator"), QString());
    if (!separatorName.isEmpty() && !separatorFromName(separatorName, &separator))
        return tr("--separator takes one character or \"tab\", not \"%1\"").arg(separatorName);
    return combinationError(store);
}

QString tableArgument(const OptionStore &store)
{
    for (int i = 0; i < store.allNames.size(); ++i) {
        if (store.allNames.at(i) == QLatin1String("-r"))
            return readsStandardInputAt(store, i) ? standardInput : store.allValues.at(i);
    }
    return QString();
}

QString importOutputArgument(const OptionStore &store)
{
    for (const char *name : { "-o", "--output" }) {
        if (store.contains(QLatin1String(name)))
            return store.value(QLatin1String(name), QString());
    }
    return QString();
}

QString outputArgument(const OptionStore &store)
{
    const QString output = importOutputArgument(store);
    return output.isEmpty() ? QStringLiteral("aliases") : output;
}

TextEncoding encodingArgument(const OptionStore &store)
{
    return TextEncoding::named(store.value(QStringLiteral("--encoding"), QString()).toLatin1());
}

QChar separatorArgument(const OptionStore &store)
{
    QChar separator = QLatin1Char(',');
    separatorFromName(store.value(QStringLiteral("--separator"), QString()), &separator);
    return separator;
}
