#ifndef LOCALSITE_H
#define LOCALSITE_H

#include <QByteArray>
#include <QCoreApplication>
#include <QSet>
#include <QString>
#include <QStringList>

// What a mail server's local delivery knows besides its aliases: the local
// users (those with a mailbox), the domains it takes as its own, and where
// its files are (an include path /etc/lists/x is read below root when one
// is set, to look at a copy of a server's files).
struct LocalSite
{
    Q_DECLARE_TR_FUNCTIONS(LocalSite)

public:
    // Whether users holds the users: without them no name can be said to
    // be unknown.
    bool usersKnown = false;
    QSet<QByteArray> users;    // folded to lower case
    QStringList domains;       // lower case; "localhost" is always one
    QString root;
    // Whether the site's files are there to read: include files are read
    // only then (a table checked on a desktop names a server's files).
    bool readsFiles = true;

    bool isUser(const QByteArray &name) const { return users.contains(name); }
    // Whether address (user@domain) is delivered here.
    bool isLocalDomain(const QByteArray &domain) const;

    // The users named in path: one a line, or a passwd file (the name is
    // what comes before the first colon); blank lines and "#" comments are
    // skipped. False and error when the file can't be read.
    bool readUsers(const QString &path, QString *error);
    // The users of this system (its passwd database). False where the
    // system has none such.
    bool readSystemUsers();
    // The domains the mail system installed here takes as local, from its
    // configuration; none when there is no such mail system.
    void readConfiguredDomains();
    void addDomain(const QString &domain);
};

#endif // LOCALSITE_H
