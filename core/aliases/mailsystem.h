#ifndef MAILSYSTEM_H
#define MAILSYSTEM_H

#include "core/aliases/aliasmember.h" // WrittenMember
#include "core/aliases/aliasname.h"   // AliasNameTrait
#include "core/aliases/deliverytarget.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QStringView>

// What one mail system decides about an aliases file: how it folds and
// spells a name, which of two names it folds alike counts, how it reads a
// value into delivery targets, how a member must be written so that it
// reads it as meant, and how long a line it takes. The readers and writers
// of aliases files ask it, so that a mail system with other rules is one
// more implementation.
class MailSystem
{
    Q_DECLARE_TR_FUNCTIONS(MailSystem)

public:
    virtual ~MailSystem() = default;

    // The name the command line and the settings know it by ("exim"), and
    // the one messages give it ("Exim").
    virtual QString id() const = 0;
    virtual QString displayName() const = 0;

    // What a name holds that matters to this mail system (AliasNameTrait
    // flags), for size bytes of UTF-8 at name.
    virtual unsigned nameTraits(const char *name, int size) const = 0;
    // A name's letters folded as this mail system folds a name it reads
    // from a file.
    virtual QString foldName(const QString &name) const = 0;
    // The key it looks a name up by: two names with the same key are one
    // alias.
    virtual QString nameKey(const QString &name) const = 0;
    // The name as written before the colon of an alias line.
    virtual QString writtenName(const QString &name) const = 0;
    // Why this mail system does not deliver mail for name as the table
    // means, and what it does instead; empty when it does. Asked of names
    // past ASCII (PastAscii) only: every mail system here takes the others.
    virtual QString nameProblem(const QString &name) const = 0;
    // Whether of two names with the same key the first counts; else the
    // later line would replace it or spoil the file, and is left out.
    virtual bool firstOfEqualNamesCounts() const = 0;

    // How a member of a table is written so that this mail system
    // delivers to what it says.
    virtual WrittenMember writtenMember(QStringView member) const = 0;
    // A first look at a member as size bytes of UTF-8: false when it is
    // surely written as it is. Asked of every text of a table.
    virtual bool mayNeedWrittenForm(const char *member, int size) const = 0;

    // What local delivery does with a stored value, in order.
    virtual DeliveryTargets deliveryTargets(const QByteArray &value) const = 0;
    DeliveryTargets deliveryTargets(const QString &value) const { return deliveryTargets(value.toUtf8()); }
    // Whether two values give the same targets.
    virtual bool sameDeliveryTargets(const QByteArray &value, const QByteArray &other) const = 0;

    // The longest alias line (name, colon, blank and members, in bytes)
    // it reads whole, or 0 when it reads any.
    virtual int lineLimit() const = 0;

    // How the map that the mail system reads an aliases file through is
    // rebuilt and asked (programs with their arguments, run without a shell).
    struct MapTools
    {
        QStringList files;   // what the map of the file may be called, the usual first
        QStringList rebuild; // rebuilds it from the file
        // Reads keys on standard input, a line each, and prints
        // "key:<TAB>value" for each the map holds.
        QStringList query;
    };
    // Whether it reads the aliases file itself, with no map to rebuild.
    virtual bool readsFileItself() const = 0;
    // The tools for the map of the aliases file at path; no rebuild
    // command where Quillet does not know how to ask the map.
    virtual MapTools mapTools(const QString &path) const = 0;
};

#endif // MAILSYSTEM_H
