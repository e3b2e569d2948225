#ifndef WHERESEARCH_H
#define WHERESEARCH_H

#include "core/delivery/postfixexpansion.h"

#include <QByteArray>
#include <QStringList>
#include <QVector>

// An alias that reaches a user or address, and the chain of aliases that
// leads there from it.
struct AliasReach
{
    int alias = -1;
    QStringList via;
};

// The aliases that reach address (a local user, a name, a remote address),
// directly or through others, in the file's order: those that name it are
// found by following the names back (through include files too), and each
// is then expanded fully, so that one whose mail never gets there (past the
// nesting limit, say) is left out.
QVector<AliasReach> whereIs(const AliasGraph &graph, const PostfixExpansion &expansion, const LocalSite &site,
                            const QByteArray &address);

#endif // WHERESEARCH_H
