#ifndef POSTFIXMAILSYSTEM_H
#define POSTFIXMAILSYSTEM_H

#include "core/aliases/addresslistmailsystem.h"

// Postfix: postalias stores a name's key folded by ICU (full case folding,
// a tab read as a space) and takes the first of two equal keys; it reads
// lines of any length.
class PostfixMailSystem : public AddressListMailSystem
{
public:
    QString id() const override;
    QString displayName() const override;
    QString foldName(const QString &name) const override;
    QString nameKey(const QString &name) const override;
    QString nameProblem(const QString &) const override { return QString(); }
    bool firstOfEqualNamesCounts() const override { return true; }
    bool readsFileItself() const override { return false; }
    MapTools mapTools(const QString &path) const override;
    int lineLimit() const override { return 0; }
};

#endif // POSTFIXMAILSYSTEM_H
