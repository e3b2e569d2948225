/*
 * Checks the command line held in an OptionStore and turns its options into the values the rest of
 * the program works with. The store keeps names, values and rests in lists that share one index,
 * and the checks here walk them together. usageError goes from single arguments to option values
 * and then to combinations, and answers the first problem as a translated sentence, or an empty
 * string. The functions ending in Argument read the same store afterwards; several ignore a value
 * that does not parse, because usageError has refused it by then.
 */
#include "app/commandline.h"
#include "app/optionstore.h"

#include "core/aliases/mailsystems.h"
#include "core/conversion.h"

#include <QCoreApplication>
#include <QFile>

namespace {

// Each option's missing value is told in a sentence of its own: a
// translation may need another word order or case for each.
struct KnownOption
{
    const char *name;
    bool takesValue;
    // QT_TRANSLATE_NOOP only marks the sentence for lupdate; usageError translates it when it is
    // shown and puts the option's name for %1. Entries that leave it out get the file name
    // sentence, which is right for -r or --users and never shown for options that take no value.
    const char *missingValue = QT_TRANSLATE_NOOP("main", "%1 needs a file name");
};

// An option missing here is refused by usageError as unknown, whatever other code asks the store
// for. A new one that takes something other than a file name needs its own sentence, and any
// limits on its use belong in combinationError.
const KnownOption knownOptions[] = {
    { "-r", true },
    { "-w", false },
    { "-x", false },
    { "-o", true },
    { "--output", true },
    { "--check", false },
    { "--import", true },
    { "--factor", false },
    { "--json", false },
    { "--encoding", true, QT_TRANSLATE_NOOP("main", "%1 needs an encoding name") },
    { "--separator", true, QT_TRANSLATE_NOOP("main", "%1 needs a separator") },
    { "--sheet", true, QT_TRANSLATE_NOOP("main", "%1 needs a sheet name") },
    { "--max-removed", true, QT_TRANSLATE_NOOP("main", "%1 needs a number of aliases, a share (5%) or \"all\"") },
    { "--max-changed", true, QT_TRANSLATE_NOOP("main", "%1 needs a number of aliases, a share (5%) or \"all\"") },
    { "--mail-system", true, QT_TRANSLATE_NOOP("main", "%1 needs a mail system: postfix, exim, sendmail or opensmtpd") },
    { "--rebuild", false },
    { "--who", true, QT_TRANSLATE_NOOP("main", "%1 needs an alias name") },
    { "--where", true, QT_TRANSLATE_NOOP("main", "%1 needs a user or an address") },
    { "--users", true },
    { "--domain", true, QT_TRANSLATE_NOOP("main", "%1 needs a domain") },
    { "--root", true, QT_TRANSLATE_NOOP("main", "%1 needs a folder") },
    { "--help", false },
    { "--version", false },
    // For shell completion: see completionList().
    { "--list-sheets", true },
    { "--list-encodings", false },
};

// Compares the whole name, case included. The pointer leads into the static table, so it stays
// valid and nobody frees it; null means an unknown option.
const KnownOption *knownOption(const QString &name)
{
    for (const KnownOption &option : knownOptions) {
        if (name == QLatin1String(option.name))
            return &option;
    }
    return nullptr;
}

// Serves both as the name to look for in the store and as the answer of tableArgument, which
// callers compare with "-".
const QString standardInput = QStringLiteral("-");

// The options that limit what a write may do to the old file's aliases.
const char *const limitOptions[] = { "--max-removed", "--max-changed" };

// The store takes the "-" of "-r -" for an option of its own, right after
// a "-r" without a value.
bool isStandardInputAt(const OptionStore &store, int i)
{
    // The test of i comes first because at(i - 1) needs an entry before this one. "-r -" is stored
    // as "-r" with an empty value, then "-", so index 1 matches. After "-r t.csv" the value is not
    // empty, and a following "-" is refused as an unknown option.
    return i > 0 && store.allNames.at(i) == standardInput
            && store.allNames.at(i - 1) == QLatin1String("-r") && store.allValues.at(i - 1).isEmpty();
}

bool readsStandardInputAt(const OptionStore &store, int i)
{
    // The same pair seen from its "-r": for "-r -" this holds at index 0, and isStandardInputAt at
    // index 1. The size test keeps a "-r" at the end from reading past the list.
    return i + 1 < store.allNames.size() && isStandardInputAt(store, i + 1);
}

// --who and --where follow mail and write nothing; --users, --domain and
// --root tell them (and --check) about the mail server.
QString followingError(const OptionStore &store, bool follow)
{
    if (store.contains(QStringLiteral("--who")) && store.contains(QStringLiteral("--where")))
        return CommandLine::tr("give one of --who and --where");
    // --import is in this list too, so the caller has to ask here before its own --import branch
    // returns.
    if (follow) {
        for (const char *other : { "-w", "--check", "--import", "--max-removed", "--max-changed" }) {
            if (store.contains(QLatin1String(other)))
                return CommandLine::tr("--who and --where write nothing; leave out %1").arg(QLatin1String(other));
        }
    }
    for (const char *site : { "--users", "--domain", "--root" }) {
        if (store.contains(QLatin1String(site)) && !follow && !store.contains(QStringLiteral("--check")))
            return CommandLine::tr("%1 works only with --who, --where or --check").arg(QLatin1String(site));
    }
    return QString();
}

// Options that make sense only together with others.
QString combinationError(const OptionStore &store)
{
    const bool follow = store.contains(QStringLiteral("--who")) || store.contains(QStringLiteral("--where"));
    // True when no window will open. --who and --where count as well, so they need no -x for
    // options such as -o or --mail-system.
    const bool batch = store.contains(QStringLiteral("-x")) || store.contains(QStringLiteral("--check")) || follow;
    const bool output = store.contains(QStringLiteral("-o")) || store.contains(QStringLiteral("--output"));
    if (store.contains(QStringLiteral("--check"))) {
        if (store.contains(QStringLiteral("-w")))
            return CommandLine::tr("--check writes nothing; leave out -w");
        if (!store.contains(QStringLiteral("-r")) && !output)
            return CommandLine::tr("--check needs a table (-r FILE) or an aliases file (-o FILE)");
    }
    // With --check a table is needed too: "--check -o FILE --json" is refused, since a check of
    // the file alone makes no report.
    if (store.contains(QStringLiteral("--json")) && !follow
        && (!store.contains(QStringLiteral("--check")) || !store.contains(QStringLiteral("-r"))))
        return CommandLine::tr("--json works only with --check -r FILE, --who or --where");
    const QString followError = followingError(store, follow);
    if (!followError.isEmpty())
        return followError;
    // The test for repeated options in usageError compares names, so it lets these two spellings
    // pass together.
    if (store.contains(QStringLiteral("-o")) && store.contains(QStringLiteral("--output")))
        return CommandLine::tr("-o and --output name the same file; give one of them");
    // Returns in either case, because the rules further down are for conversions: the one that
    // wants -w or --check beside -o would refuse the -o that names the imported table.
    if (store.contains(QStringLiteral("--import"))) {
        for (const char *other : { "-r", "-w", "-x", "--check", "--separator", "--sheet", "--max-removed",
                                   "--max-changed", "--mail-system", "--rebuild" }) {
            if (store.contains(QLatin1String(other)))
                return CommandLine::tr("--import makes a table and converts nothing; leave out %1").arg(QLatin1String(other));
        }
        return QString();
    }
    // Only reached without --import, so its presence alone is the error.
    if (store.contains(QStringLiteral("--factor")))
        return CommandLine::tr("--factor needs --import FILE");
    if (store.contains(QStringLiteral("--sheet"))) {
        if (!store.contains(QStringLiteral("-r")))
            return CommandLine::tr("--sheet needs a workbook: -r FILE");
        // The window loads other files too, which may have no such sheet.
        if (!batch)
            return CommandLine::tr("--sheet works only with -x or --check");
    }
    if (output && !store.contains(QStringLiteral("-w")) && !store.contains(QStringLiteral("--check")) && !follow)
        return CommandLine::tr("-o needs -w, --check, --who or --where");
    for (const char *limit : limitOptions) {
        if (store.contains(QLatin1String(limit)) && !store.contains(QStringLiteral("-w"))
            && !store.contains(QStringLiteral("--check")))
            return CommandLine::tr("%1 needs -w or --check").arg(QLatin1String(limit));
    }
    if (store.contains(QStringLiteral("--mail-system")) && !batch)
        return CommandLine::tr("--mail-system works only with -x or --check");
    // Stands after the general rules and asks the mail system last, once -w and -x are known to be
    // there.
    if (store.contains(QStringLiteral("--rebuild"))) {
        if (!store.contains(QStringLiteral("-w")) || !store.contains(QStringLiteral("-x")))
            return CommandLine::tr("--rebuild needs -w and -x");
        // The name given with --mail-system has been checked by usageError before this runs, so
        // the answer is the system that was asked for and not the fallback.
        const MailSystem &system = mailSystemArgument(store);
        // A system that reads the aliases file itself has no map to build and passes. For the
        // others only the presence of a rebuild command matters here, so mapTools is asked with an
        // empty file name.
        if (!system.readsFileItself() && system.mapTools(QString()).rebuild.isEmpty())
            return CommandLine::tr("--rebuild can't check a map of %1 yet; run its own newaliases").arg(system.displayName());
    }
    // The window writes "aliases" in the current directory and reads no pipe.
    if (output && !batch)
        return CommandLine::tr("-o works only with -x or --check");
    // Accepts -r - with --who and --where as well, since both count as batch.
    if (tableArgument(store) == standardInput && !batch)
        return CommandLine::tr("-r - (standard input) works only with -x or --check");
    return QString();
}

// One screen: the reference is the man page.
QString usage()
{
    // usageLine ends with a line break, so the text can follow it directly. The pieces below join
    // into one literal, which makes the whole screen a single entry for translators: a change to
    // one line changes the source text of all of it.
    return usageLine() + CommandLine::tr(
        "Turns a CSV table into a mail system's \"aliases\" file.\n"
        "\n"
        "  -r FILE            load the table FILE (CSV, .ods, .xlsx); -r - reads stdin\n"
        "  -w                 write \"aliases\" in the current directory\n"
        "  -o, --output FILE  write FILE instead (with --check: compare with it)\n"
        "  --check [--json]   check the table (alone: the file -o FILE); show changes\n"
        "  --who NAME         where mail to NAME goes; --where ADDRESS: who reaches it\n"
        "  -x                 exit when done instead of opening the window\n"
        "  --max-removed N, --max-changed N  let a write remove, change N (or N%, all)\n"
        "  --mail-system NAME postfix, exim, sendmail, opensmtpd (default: the local one)\n"
        "  --rebuild          after a write, rebuild the mail system's map and check it\n"
        "  --import FILE      the aliases FILE as a table (-o .csv/.ods); --factor: rules\n"
        "  --encoding NAME, --separator C  the table's encoding; its field separator\n"
        "  --help, --version  show this text, or the version\n"
        "Exit status: 0 done; 1 the table did not load, or \"aliases\" was not (or would\n"
        "not be) written, the old file kept; 2 a command line that can't run, or\n"
        "--check warned. Example: quillet -r table.csv -o /etc/aliases -w -x --rebuild\n"
        "Rows, checks, limits, --import, --who (--users, --root...): see quillet(1).\n");
}

} // namespace

QString usageLine()
{
    return CommandLine::tr("Usage: quillet [-r FILE] [-w] [-o FILE] [--check] [-x] [--encoding NAME] [--separator C]\n"
              "               [--sheet NAME] [--json]\n"
              "       quillet --import FILE [--factor] [-o FILE]\n");
}

// --help is asked first and wins when both are given.
QString earlyAnswer(const OptionStore &store)
{
    if (store.contains(QStringLiteral("--help")))
        return usage();
    if (store.contains(QStringLiteral("--version")))
        return QStringLiteral("quillet " QUILLET_VERSION "\n");
    return QString();
}

// Needs argv beside the store for two things the store can't tell: the original bytes of each
// argument, and a plain word in front of the first option. An empty first argument is stray too,
// as its first character is the terminating zero and not a dash.
QString usageError(const OptionStore &store, int argc, char **argv)
{
    // Names are used as they are given; one that would come back as other
    // bytes would name another file, or none.
    for (int i = 1; i < argc; ++i) {
        const QByteArray given(argv[i]);
        // Decodes and encodes again to see whether the bytes survive. In a UTF-8 locale a lone
        // byte E9 decodes to the replacement character, which encodes as EF BF BD, so the argument
        // is refused.
        if (QFile::encodeName(QString::fromUtf8(given)) != given)
            return CommandLine::tr("the argument \"%1\" holds bytes that are not valid in the locale's encoding; "
                      "rename the file")
                    .arg(QString::fromUtf8(given));
    }
    // The store records nothing before the first option.
    if (argc > 1 && argv[1][0] != '-')
        return CommandLine::tr("stray argument \"%1\"").arg(QString::fromLocal8Bit(argv[1]));
    // Goes by index because the standard input tests look at the neighbouring entry.
    for (int i = 0; i < store.allNames.size(); ++i) {
        const QString &name = store.allNames.at(i);
        const QString &value = store.allValues.at(i);
        const QString &rest = store.allRests.at(i);
        // Has to come before the lookup: "-" is not in the table and would be reported as an
        // unknown option.
        if (isStandardInputAt(store, i)) {
            if (!rest.isEmpty())
                return CommandLine::tr("stray argument \"%1\" after -r -").arg(rest);
            continue;
        }
        const KnownOption *option = knownOption(name);
        if (!option)
            return CommandLine::tr("unknown option %1").arg(name);
        // Only the first would count; the second was surely meant to.
        if (store.allNames.count(name) > 1)
            return CommandLine::tr("%1 is given twice").arg(name);
        // Its value is empty, which the branch below would report as a missing file name when -x
        // or --check is given. The test for repeats stands above, so "-r - -r t.csv" is still
        // refused.
        if (readsStandardInputAt(store, i))
            continue;
        // The rest is all the text after the option and the value its first part, so an option
        // without a value must have an empty rest.
        if (!option->takesValue) {
            if (!rest.isEmpty())
                return CommandLine::tr("stray argument \"%1\" after %2").arg(rest, name);
        } else if (value.isEmpty()) {
            // A desktop launcher's "-r %f" started without a file opens
            // the window with nothing loaded.
            if (name == QLatin1String("-r") && !store.contains(QStringLiteral("-x"))
                && !store.contains(QStringLiteral("--check")))
                continue;
            return CommandLine::tr(option->missingValue).arg(name);
        } else if (rest != value) {
            // For "--encoding UTF-8 more" the value is "UTF-8" and the rest "UTF-8 more"; skipping
            // the value's 5 characters and the space leaves "more" for the message.
            return CommandLine::tr("stray argument \"%1\" after %2 %3").arg(rest.mid(value.size() + 1), name, value);
        }
    }
    // An empty name stands for the locale's encoding, so only a name that was given is looked up.
    const QString encoding = store.value(QStringLiteral("--encoding"), QString());
    if (!encoding.isEmpty() && !TextEncoding::named(encoding.toLatin1()).isValid())
        return CommandLine::tr("unknown encoding \"%1\"").arg(encoding);
    // Only whether the name parses counts here. The character is thrown away, and
    // separatorArgument parses the name again when the table is read.
    QChar separator;
    const QString separatorName = store.value(QStringLiteral("--separator"), QString());
    if (!separatorName.isEmpty() && !separatorFromName(separatorName, &separator))
        return CommandLine::tr("--separator takes one character or \"tab\", not \"%1\"").arg(separatorName);
    // Parsed for the answer alone, like the separator; removalGuardArgument later reads both
    // limits again into the guard.
    for (const char *limit : limitOptions) {
        RemovalGuard::Limit parsed;
        const QString text = store.value(QLatin1String(limit), QString());
        if (!text.isEmpty() && !RemovalGuard::Limit::fromText(text, &parsed))
            return CommandLine::tr("%1 takes a number of aliases, a share (5%) or \"all\", not \"%2\"")
                    .arg(QLatin1String(limit), text);
    }
    const QString mailSystem = store.value(QStringLiteral("--mail-system"), QString());
    // The lookup is tied to the option being present, since without it the machine's own mail
    // system is used.
    if (store.contains(QStringLiteral("--mail-system")) && !MailSystems::named(mailSystem))
        return CommandLine::tr("--mail-system takes one of %1, not \"%2\"")
                .arg(MailSystems::ids().join(QLatin1String(", ")), mailSystem);
    // Comes last because the rule for --rebuild looks up the mail system and relies on its name
    // having been checked.
    return combinationError(store);
}

// Gives "-" for "-r -", although the store has an empty value there. A "-r" with nothing after it
// gives an empty string, the same as no "-r" at all.
QString tableArgument(const OptionStore &store)
{
    for (int i = 0; i < store.allNames.size(); ++i) {
        if (store.allNames.at(i) == QLatin1String("-r"))
            return readsStandardInputAt(store, i) ? standardInput : store.allValues.at(i);
    }
    return QString();
}

// The order of the two names does not matter once usageError has passed, as it refuses both
// together.
QString importOutputArgument(const OptionStore &store)
{
    for (const char *name : { "-o", "--output" }) {
        if (store.contains(QLatin1String(name)))
            return store.value(QLatin1String(name), QString());
    }
    return QString();
}

// Never empty, unlike importOutputArgument: a conversion falls back to "aliases", while an import
// takes the empty name as standard output.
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

// The answers of fromText are dropped: usageError has already refused any text given for a limit
// that does not parse. Called without that check, a mistyped limit would go unreported.
RemovalGuard removalGuardArgument(const OptionStore &store)
{
    RemovalGuard guard;
    RemovalGuard::Limit::fromText(store.value(QStringLiteral("--max-removed"), QString()), &guard.removed);
    RemovalGuard::Limit::fromText(store.value(QStringLiteral("--max-changed"), QString()), &guard.changed);
    return guard;
}

QChar separatorArgument(const OptionStore &store)
{
    // Set to a comma before the parse, as separatorFromName may have no name to work on and its
    // answer is not looked at.
    QChar separator = QLatin1Char(',');
    separatorFromName(store.value(QStringLiteral("--separator"), QString()), &separator);
    return separator;
}

// A name that is not found falls back silently to the system of this machine, which is why
// usageError has to refuse a misspelt one first.
const MailSystem &mailSystemArgument(const OptionStore &store)
{
    const MailSystem *named = MailSystems::named(store.value(QStringLiteral("--mail-system"), QString()));
    return named ? *named : MailSystems::ofThisMachine();
}
