#ifndef POSTALIAS_H
#define POSTALIAS_H

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QtTest>

// What Postfix's postalias made of an aliases file.
struct PostaliasResult
{
    bool ok = false; // it ran and its map was read back
    QString error;   // why not
    // The stored map, name to value, without the entries postalias adds
    // of its own ("@", YP_LAST_MODIFIED, YP_MASTER_NAME).
    QMap<QString, QString> map;
    // Its warnings, without the program name and the folder:
    // "aliases, line 8: need name:value pair",
    // "aliases.db: duplicate entry: \"dup\"".
    QStringList warnings;
};

// Where postalias is installed, or empty.
QString postaliasProgram();

// Lets postalias judge the file: it is copied into a temporary folder with
// a main.cf of its own (no mail service needed) and built into a hash map,
// which is read back. By default the mail system takes UTF-8 as a Debian
// installation does (compatibility level 3.6); with smtputf8 false it takes
// any bytes (read back as Latin-1) and folds ASCII letters only.
PostaliasResult runPostalias(const QByteArray &aliases, bool smtputf8 = true);

#define SKIP_WITHOUT_POSTALIAS()                                                           \
    do {                                                                                   \
        if (postaliasProgram().isEmpty())                                                  \
            QSKIP("postalias is not installed (scripts/setup.sh installs Postfix)");       \
    } while (false)

#endif // POSTALIAS_H
