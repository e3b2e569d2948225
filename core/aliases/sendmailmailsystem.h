#ifndef SENDMAILMAILSYSTEM_H
#define SENDMAILMAILSYSTEM_H

#include "core/aliases/addresslistmailsystem.h"

// Sendmail: newaliases folds ASCII letters, takes the last of two equal
// names, refuses names past ASCII ("illegal alias name") and drops an
// alias whose line reaches 8192 bytes.
class SendmailMailSystem : public AsciiFoldingMailSystem
{
public:
    QString id() const override;
    QString displayName() const override;
    QString nameProblem(const QString &name) const override;
    bool firstOfEqualNamesCounts() const override { return false; }
    // Below 8192, with room for the line's end.
    bool readsFileItself() const override { return false; }
    MapTools mapTools(const QString &path) const override;
    int lineLimit() const override { return 8000; }
};

#endif // SENDMAILMAILSYSTEM_H
