#ifndef POSTFIXINSTANCE_H
#define POSTFIXINSTANCE_H

#include <QByteArray>
#include <QString>
#include <QStringList>

// Helpers for a private Postfix instance that a test starts in a folder of
// its own.

// The path of a Postfix program (they live in /usr/sbin).
QString postfixProgram(const QString &name);
bool writeText(const QString &path, const QByteArray &text);
// Postfix programs wait a while before they use a file younger than a
// second or two: the files are dated back.
void dateBack(const QString &path);
// Runs a Postfix program; false, and error, when it fails.
bool runPostfixProgram(const QString &name, const QStringList &args, QString *error, const QByteArray &input = QByteArray());

// One Postfix instance, its configuration in dir/conf and its queue in
// dir/queue, stopped when it goes.
class PostfixInstance
{
public:
    explicit PostfixInstance(const QString &dir) : dir(dir) { }
    ~PostfixInstance();
    bool start(QString *error);

private:
    QString dir;
    bool started = false;
};

#endif // POSTFIXINSTANCE_H
