#ifndef ALIASFACTOR_H
#define ALIASFACTOR_H

#include "core/import/pieceworker.h"

#include <QByteArray>

#include <functional>
#include <memory>

struct FactorResult
{
    int rules = 0;           // rule rows made
    qint64 fieldsSaved = 0;  // fields the table has fewer, its rule rows counted
};

// Writes member lists that several alias rows of a table share once, as a
// rule row ("R", key, members...) placed before the first alias using it,
// and lets the aliases use the key: identical lists first, then runs the
// lists share at their start, at their end, or after a first member of
// their own; a run in a rule made before becomes a rule of its own too
// (rules nest), and a run already made a rule reuses its key. A rule is
// made only when it makes the table shorter; once made, it stands for its
// run wherever a list holds it. Keys are named after the first alias
// using them ("list:staff", "head:staff", "tail:...", "part:...") and
// differ from every field of the table, since a rule
// replaces a field equal to its key wherever it stands. The table converts
// to the same lines as before. The table is CSV text in UTF-8, one line a
// row, a field that holds a comma in double quotes and none a double
// quote, as AliasImport makes it; its rows are read on a thread of their
// own while more are made.
//
//     AliasFactoring factoring;
//     factoring.take(rows); ...   // whole lines, in order
//     FactorResult found = factoring.finish([](const QByteArray &piece) { ... });
class AliasFactoring
{
public:
    AliasFactoring();
    ~AliasFactoring();

    // The table's next rows.
    void take(const QByteArray &rows) { worker.take(rows); }
    // Factors the rows taken and gives the table made, in pieces of whole
    // lines.
    FactorResult finish(const std::function<void(const QByteArray &piece)> &give);

private:
    class Factoring;
    std::unique_ptr<Factoring> factoring;
    // Last: ends the reading of rows before the factoring goes.
    PieceWorker worker;
};

#endif // ALIASFACTOR_H
