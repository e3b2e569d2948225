#ifndef DELIVERYCHECKS_H
#define DELIVERYCHECKS_H

#include "core/delivery/postfixexpansion.h"

#include <QCoreApplication>
#include <QString>
#include <QVector>

// Something in an aliases file that keeps mail from where its author meant
// it to go, found by following mail through the whole file: the alias it
// concerns and what the mail system would do.
struct DeliveryProblem
{
    int alias = -1;
    QString text; // a sentence that names the alias
};

// Looks at the whole file as the expansion follows mail through it: loops
// and chains past the nesting limit, names that are neither alias nor user
// (when the users are known), include files the mail system refuses or
// reads otherwise than meant, an owner- alias that turns an alias's copy
// for its own name into a bounce, and users who get two copies through
// lists sent on as new mail. Problems come in the file's order.
class DeliveryChecks
{
    Q_DECLARE_TR_FUNCTIONS(DeliveryChecks)

public:
    DeliveryChecks(const AliasGraph &graph, const PostfixExpansion &expansion, const LocalSite &site)
        : graph(graph), expansion(expansion), site(site) { }

    QVector<DeliveryProblem> run();

private:
    void checkTargets(int alias);
    void checkInclude(int alias, const QByteArray &path);
    void checkNesting();
    void checkCopies();
    void add(int alias, const QString &text) { problems.append(DeliveryProblem{ alias, text }); }

    const AliasGraph &graph;
    const PostfixExpansion &expansion;
    const LocalSite &site;
    QVector<DeliveryProblem> problems;
    QVector<int> aliases;         // every alias the mail system takes, in order
    QVector<QVector<int>> named;  // by alias: the aliases its value names (not itself)
    QVector<bool> sendsOn;        // by alias: its mail reaches lists sent on as new mail
};

#endif // DELIVERYCHECKS_H
