#include "app/commandline.h"
#include "app/optionstore.h"

#include "core/conversion.h"

#include <QCoreApplication>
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

QString usage()
{
    return usageLine() + tr(
        "Turns a CSV table into a mail system's \"aliases\" file.\n"
        "\n"
        "  -r FILE    load the CSV table FILE and build the aliases lines\n"
        "  -w         write \"aliases\" in the current directory\n"
        "  -x         exit when done instead of opening the window for use\n"
        "  --encoding NAME\n"
        "             read a table without a byte-order mark in the encoding NAME\n"
        "             (windows-1252, latin1, utf-8, ...) instead of the locale's\n"
        "  --separator C\n"
        "             fields are separated by the character C (';', or a tab\n"
        "             written \"tab\") instead of a comma\n"
        "  --help     show this text\n"
        "  --version  show the name and version\n"
        "\n"
        "The actions always run in the order -r, -w, -x. With -x no window is\n"
        "opened and no display is needed.\n"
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
        "gave no alias line, a failed load or no load at all.\n"
        "\n"
        "Exit status: 0 when every action succeeded; with -x, 1 when the table\n"
        "could not be loaded or \"aliases\" was not written (the old file is then\n"
        "left as it was; the reason is on standard error); 2 for a command line\n"
        "that can't be run.\n");
}

} // namespace

QString usageLine()
{
    return tr("Usage: quillet [-r FILE] [-w] [-x] [--encoding NAME] [--separator C]\n");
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
        const KnownOption *option = knownOption(name);
        if (!option)
            return tr("unknown option %1").arg(name);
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
    if (!encoding.isEmpty() && !QTextCodec::codecForName(encoding.toLatin1()))
        return tr("unknown encoding \"%1\"").arg(encoding);
    QChar separator;
    const QString separatorName = store.value(QStringLiteral("--separator"), QString());
    if (!separatorName.isEmpty() && !separatorFromName(separatorName, &separator))
        return tr("--separator takes one character or \"tab\", not \"%1\"").arg(separatorName);
    return QString();
}
