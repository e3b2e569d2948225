#ifndef FINALTARGET_H
#define FINALTARGET_H

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// Where one copy of mail to an alias ends up after full expansion, and the
// chain of aliases that leads there.
struct FinalTarget
{
    enum Kind { Mailbox, Address, Command, File, Bounce, Discarded };

    Kind kind = Mailbox;
    // The user, the address, the command, the file or why the mail bounces
    // ("5.1.1 unknown user: \"zed\"").
    QString text;
    // The name a bounce or a discarded copy is about (the unknown user, the
    // alias at the nesting limit, the include file); for the others the
    // target itself.
    QString about;
    // The aliases from the one expanded to the last before the target.
    QStringList via;

    static QString kindName(Kind kind);
    // KIND<TAB>TARGET<TAB>VIA, VIA joined by ">".
    QString line() const;
};

using FinalTargets = QVector<FinalTarget>;

#endif // FINALTARGET_H
