#include "app/commandline.h"
#include "app/optionstore.h"

#include "core/conversion.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextCodec>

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
    { "--sheet", true, QT_TRANSLATE_NOOP("main", "a sheet name") },
    { "--max-removed", true, QT_TRANSLATE_NOOP("main", "a number of aliases, a share (5%) or \"all\"") },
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
        for (const char *other : { "-r", "-w", "-x", "--check", "--separator", "--sheet", "--max-removed" }) {
            if (store.contains(QLatin1String(other)))
                return tr("--import makes a table and converts nothing; leave out %1").arg(QLatin1String(other));
        }
        return QString();
    }
    if (store.contains(QStringLiteral("--factor")))
        return tr("--factor needs --import FILE");
    if (store.contains(QStringLiteral("--sheet"))) {
        if (!store.contains(QStringLiteral("-r")))
            return tr("--sheet needs a workbook: -r FILE");
        // The window loads other files too, which may have no such sheet.
        if (!batch)
            return tr("--sheet works only with -x or --check");
    }
    if (output && !store.contains(QStringLiteral("-w")) && !store.contains(QStringLiteral("--check")))
        return tr("-o needs -w or --check");
    if (store.contains(QStringLiteral("--max-removed")) && !store.contains(QStringLiteral("-w"))
        && !store.contains(QStringLiteral("--check")))
        return tr("--max-removed needs -w or --check");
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
        "  -r FILE             load the table FILE (CSV, or the first sheet of an .ods,\n"
        "                      .fods, .xlsx or .xlsm workbook) and build the aliases\n"
        "                      lines; -r - reads the table from standard input\n"
        "  --sheet NAME        read the sheet NAME of the workbook instead (needs -x\n"
        "                      or --check)\n"
        "  -w                  write \"aliases\" in the current directory\n"
        "  -o, --output FILE   write (or, with --check, compare with) FILE instead\n"
        "  --check             load and check the table, write nothing, print a summary\n"
        "                      and what a write would change; needs no -x\n"
        "  -x                  exit when done instead of opening the window for use\n"
        "  --import FILE       turn the aliases file FILE into a table (UTF-8) on\n"
        "                      standard output, or in the file -o names (a workbook\n"
        "                      of text cells when it ends in .ods or .xlsx); no window\n"
        "  --factor            with --import: member lists that several aliases share\n"
        "                      become rules\n"
        "  --encoding NAME     read a table without a byte-order mark in the encoding\n"
        "                      NAME (windows-1252, latin1, utf-8, ...), not the locale's;\n"
        "                      with --import, the aliases file (UTF-8 by default);\n"
        "                      a workbook needs neither this nor --separator\n"
        "  --separator C       fields are separated by the character C (';', or a tab\n"
        "                      written \"tab\") instead of a comma\n"
        "  --max-removed N     let a write remove up to N of the old file's aliases\n"
        "                      (N, N% or all; by default 10%, but at least 10)\n"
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
        "\"aliases\" is replaced whole or not at all, and never by a table that\n"
        "gave no alias line, a failed load or no load at all. Its owner, group\n"
        "and mode are kept when it belongs to you or root; another user's file\n"
        "becomes yours, writable by you alone (a warning says so). Before it is\n"
        "replaced, its aliases are compared with the new ones (+N added,\n"
        "-M removed, ~K changed in the log pane); a write that would remove more\n"
        "than --max-removed allows is refused. A symbolic link, in its place or\n"
        "in the path to it, is followed only when it is owned by you or root;\n"
        "only a regular file, or no file in a directory you may write, is ever\n"
        "replaced. A table that changes while it is read fails the load; one\n"
        "that ends inside an alias row, without a line end, is warned about.\n"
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
        "its line. A quoted member comes in as the text the mail system acts on\n"
        "(\"|cmd arg\" as |cmd arg) and a conversion quotes it again. A comment\n"
        "loses double quotes and the \"#\" it starts with.\n"
        "--factor writes a shared member list (whole, its first or last members,\n"
        "or those after a first member of its own) once as a rule, named after\n"
        "the first alias using it (list:staff, head:..., tail:..., part:...),\n"
        "when that shortens the table; the rule then stands for its members\n"
        "wherever a list holds them.\n"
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
              "               [--sheet NAME]\n"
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
    // Names are used as they are given; one that would come back as other
    // bytes would name another file, or none.
    for (int i = 1; i < argc; ++i) {
        const QByteArray given(argv[i]);
        if (QFile::encodeName(QString::fromUtf8(given)) != given)
            return tr("the argument \"%1\" holds bytes that are not valid in the locale's encoding; "
                      "rename the file")
                    .arg(QString::fromUtf8(given));
    }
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
            // A desktop launcher's "-r %f" started without a file opens
            // the window with nothing loaded.
            if (name == QLatin1String("-r") && !store.contains(QStringLiteral("-x"))
                && !store.contains(QStringLiteral("--check")))
                continue;
            return tr("%1 needs %2").arg(name, tr(option->valueName));
        } else if (rest != value) {
            return tr("stray argument \"%1\" after %2 %3").arg(rest.mid(value.size() + 1), name, value);
        }
    }
    const QString encoding = store.value(QStringLiteral("--encoding"), QString());
    if (!encoding.isEmpty() && !QTextCodec::codecForName(encoding.toLatin1()))
        return tr("unknown encoding \"%1\"").arg(encoding);
    QChar separator;
    const QString separatorName = store.value(QStringLiteral("--separator"), QString());
    if (!separatorName.isEmpty() && !separatorFromName(separatorName, &separator))
        return tr("--separator takes one character or \"tab\", not \"%1\"").arg(separatorName);
    RemovalGuard guard;
    const QString maxRemoved = store.value(QStringLiteral("--max-removed"), QString());
    if (!maxRemoved.isEmpty() && !RemovalGuard::fromText(maxRemoved, &guard))
        return tr("--max-removed takes a number of aliases, a share (5%) or \"all\", not \"%1\"").arg(maxRemoved);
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

QTextCodec *encodingArgument(const OptionStore &store)
{
    const QString name = store.value(QStringLiteral("--encoding"), QString());
    return name.isEmpty() ? nullptr : QTextCodec::codecForName(name.toLatin1());
}

QString sheetArgument(const OptionStore &store)
{
    return store.value(QStringLiteral("--sheet"), QString());
}

RemovalGuard removalGuardArgument(const OptionStore &store)
{
    RemovalGuard guard;
    RemovalGuard::fromText(store.value(QStringLiteral("--max-removed"), QString()), &guard);
    return guard;
}

QChar separatorArgument(const OptionStore &store)
{
    QChar separator = QLatin1Char(',');
    separatorFromName(store.value(QStringLiteral("--separator"), QString()), &separator);
    return separator;
}
