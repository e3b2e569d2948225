#ifndef DELIVERYTARGET_H
#define DELIVERYTARGET_H

#include <QHash>
#include <QString>
#include <QStringView>
#include <QVector>

// One thing local delivery does with mail to an alias: run a command,
// append to a file, read an include file's addresses, or send it on to an
// address (a local user's or one elsewhere). Mail systems that know more
// (a bounce with a text of its own, say) add kinds here.
struct DeliveryTarget
{
    enum Kind { Address, Command, File, Include };

    Kind kind = Address;
    // What delivery acts on: the address, the command line without its
    // "|", the path of a file or of an include file.
    QString text;

    // The target as a member of an alias names it, for messages and for a
    // table's field: |cmd, /path, :include:/path, or the address.
    QString asMember() const;
    // The same, added to the end of to.
    void appendAsMember(QString *to) const;

    friend bool operator==(const DeliveryTarget &a, const DeliveryTarget &b)
    {
        return a.kind == b.kind && a.text == b.text;
    }
    friend bool operator!=(const DeliveryTarget &a, const DeliveryTarget &b) { return !(a == b); }
};

using DeliveryTargets = QVector<DeliveryTarget>;

// Qt 5 hashes to uint, Qt 6 to size_t.
using DeliveryTargetHash = decltype(qHash(QString()));
inline DeliveryTargetHash qHash(const DeliveryTarget &target, DeliveryTargetHash seed = 0)
{
    return qHash(target.text, seed ^ DeliveryTargetHash(target.kind));
}

#endif // DELIVERYTARGET_H
