#include "app/commandline.h"
#include "app/optionstore.h"

#include "core/conversion.h"

#include <QCoreApplication>
#include <QFile>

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
    { "--who", true, QT_TRANSLATE_NOOP("main", "an alias name") },
    { "--where", true, QT_TRANSLATE_NOOP("main", "a user or an address") },
    { "--users", true },
    { "--domain", true, QT_TRANSLATE_NOOP("main", "a domain") },
    { "--root", true, QT_TRANSLATE_NOOP("main", "a folder") },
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

// --who and --where follow mail and write nothing; --users, --domain and
// --root tell them (and --check) about the mail server.
QString followingError(const OptionStore &store, bool follow)
{
    if (store.contains(QStringLiteral("--who")) && store.contains(QStringLiteral("--where")))
        return tr("give one of --who and --where");
    if (follow) {
        for (const char *other : { "-w", "--check", "--import", "--max-removed" }) {
            if (store.contains(QLatin1String(other)))
                return tr("--who and --where write nothing; leave out %1").arg(QLatin1String(other));
        }
    }
    for (const char *site : { "--users", "--domain", "--root" }) {
        if (store.contains(QLatin1String(site)) && !follow && !store.contains(QStringLiteral("--check")))
            return tr("%1 works only with --who, --where or --check").arg(QLatin1String(site));
    }
    return QString();
}

// Options that make sense only together with others.
QString combinationError(const OptionStore &store)
{
    const bool follow = store.contains(QStringLiteral("--who")) || store.contains(QStringLiteral("--where"));
    const bool batch = store.contains(QStringLiteral("-x")) || store.contains(QStringLiteral("--check")) || follow;
    const bool output = store.contains(QStringLiteral("-o")) || store.contains(QStringLiteral("--output"));
    if (store.contains(QStringLiteral("--check"))) {
        if (store.contains(QStringLiteral("-w")))
            return tr("--check writes nothing; leave out -w");
        if (!store.contains(QStringLiteral("-r")) && !output)
            return tr("--check needs a table (-r FILE) or an aliases file (-o FILE)");
    }
    const QString followError = followingError(store, follow);
    if (!followError.isEmpty())
        return followError;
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
    if (output && !store.contains(QStringLiteral("-w")) && !store.contains(QStringLiteral("--check")) && !follow)
        return tr("-o needs -w, --check, --who or --where");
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

// One screen: the reference is the man page.
QString usage()
{
    return usageLine() + tr(
        "Turns a CSV table into a mail system's \"aliases\" file.\n"
        "\n"
        "  -r FILE            load the table FILE (CSV, .ods, .xlsx); -r - reads stdin\n"
        "  -w                 write \"aliases\" in the current directory\n"
        "  -o, --output FILE  write FILE instead (with --check: compare with it)\n"
        "  --check            check the table (alone: the file -o FILE); show changes\n"
        "  --who NAME         where mail to NAME goes; --where ADDRESS: who reaches it\n"
        "  -x                 exit when done instead of opening the window\n"
        "  --max-removed N    let a write remove N (or N%, or all) of the old aliases\n"
        "  --import FILE      the aliases FILE as a table (-o .csv/.ods); --factor: rules\n"
        "  --encoding NAME    the encoding of a table (or an imported file)\n"
        "  --separator C      the character between fields (';', or \"tab\")\n"
        "  --help, --version  show this text, or the version\n"
        "Exit status: 0 when every action succeeded; 1 when the table could not be\n"
        "loaded or \"aliases\" was not written (the old file is kept); 2 for a\n"
        "command line that can't be run. --check: 0 for a clean table, 2 when the\n"
        "load warned, 1 when it failed or a write would be refused.\n"
        "Example: quillet -r table.csv -o /etc/aliases -w -x && newaliases\n"
        "Rows, checks, limits, --import, --who (--users, --root...): see quillet(1).\n");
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
    if (!encoding.isEmpty() && !TextEncoding::named(encoding.toLatin1()).isValid())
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

TextEncoding encodingArgument(const OptionStore &store)
{
    return TextEncoding::named(store.value(QStringLiteral("--encoding"), QString()).toLatin1());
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
