#include "app/commandline.h"
#include "app/optionstore.h"

#include <QCoreApplication>

namespace {

QString usage()
{
    return QCoreApplication::translate("main",
        "Usage: quillet [-r FILE] [-w] [-x]\n"
        "Turns a CSV table into a mail system's \"aliases\" file.\n"
        "\n"
        "  -r FILE    load the CSV table FILE and build the aliases lines\n"
        "  -w         write \"aliases\" in the current directory\n"
        "  -x         exit when done instead of opening the window for use\n"
        "  --help     show this text\n"
        "  --version  show the name and version\n"
        "\n"
        "The actions always run in the order -r, -w, -x. Without -x the window\n"
        "stays open; with -x and no display the program runs headless.\n"
        "\n"
        "CSV rows, by their first field:\n"
        "  R,key,field...    a rule: key stands for the fields in every other row\n"
        "  A,name,member...  an alias line \"name:<TAB>member, member\"\n"
        "  C,text...         a comment line \"# text\"\n"
        "  (empty line)      a blank line; a field starting with # ends a row\n"
        "\n"
        "Exit status with -x: 0 when every action succeeded, 1 when the table\n"
        "could not be loaded or \"aliases\" could not be written (the old file\n"
        "is then left as it was; the reason is on standard error).\n");
}

bool environmentHas(const char *name)
{
    return !qEnvironmentVariableIsEmpty(name);
}

} // namespace

QString earlyAnswer(const OptionStore &store)
{
    if (store.contains(QStringLiteral("--help")))
        return usage();
    if (store.contains(QStringLiteral("--version")))
        return QStringLiteral("quillet " QUILLET_VERSION "\n");
    return QString();
}

bool needsOffscreenPlatform(const OptionStore &store)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    return store.contains(QStringLiteral("-x"))
            && !environmentHas("QT_QPA_PLATFORM")
            && !environmentHas("DISPLAY")
            && !environmentHas("WAYLAND_DISPLAY");
#else
    Q_UNUSED(store);
    return false;
#endif
}
