#ifndef EXIMMAILSYSTEM_H
#define EXIMMAILSYSTEM_H

#include "core/aliases/addresslistmailsystem.h"

// Exim, as Debian's system_aliases router reads /etc/aliases (an lsearch
// redirect): ASCII letters folded only, the first of two equal names, any
// line length, and items of its own (":fail: text", ":defer: text",
// ":blackhole:", ":unknown:") that are members like others.
class EximMailSystem : public AsciiFoldingMailSystem
{
public:
    QString id() const override;
    QString displayName() const override;
    QString nameProblem(const QString &name) const override;
    bool firstOfEqualNamesCounts() const override { return true; }
    WrittenMember writtenMember(QStringView member) const override;
    bool readsFileItself() const override { return true; }
    MapTools mapTools(const QString &path) const override;
    int lineLimit() const override { return 0; }
};

#endif // EXIMMAILSYSTEM_H
