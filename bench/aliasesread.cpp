// Reads an aliases file as the mail system does and tells how long that
// took, in a fresh process as the program does it before a write:
//   aliasesread FILE
// e.g. on the 100k-alias file that bench/run.py writes under
// build/bench/ours-100k/.
#include "core/aliases/aliasesfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: aliasesread FILE\n";
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    AliasesFile file;
    if (!file.read(args.at(1))) {
        err << args.at(1) << ": " << file.errorString() << '\n';
        return 1;
    }
    const qint64 ms = timer.elapsed();
    out << file.entries().size() << " aliases, " << file.problems().size() << " problems, read in " << ms
        << " ms\n";
    return 0;
}
