#include "body/body.h"
#include "body/busycursor.h"

#include <QDateTime>
#include <QDebug>
#include <QSaveFile>
#include <QTextStream>

// Writes "aliases" in the working directory: a five-line header, then the
// lines of the last load. The file is replaced whole or not at all, so a
// failed write leaves the old file as it was.
void Body::makeAliases()
{
    BusyCursor busy;
    QSaveFile file(QStringLiteral("aliases"));
    QString error;
    if (lastLoadFailed) {
        error = tr("the last load failed");
    } else if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qDebug() << "Can't open" << file.fileName() << "to write";
        error = file.errorString();
    }

    Log->log(QString());
    Log->log(QStringLiteral("**"));
    Log->log(QStringLiteral("** aliases"));

    if (error.isEmpty()) {
        QTextStream out(&file);
        out << "#\n"
            << "#aliases made by quillet\n"
            << "#   from " << csvFileName << '\n'
            << "#   on   " << QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")) << '\n'
            << "#\n";
        for (const QString &line : qAsConst(aliasLines))
            out << line << '\n';
        out.flush();
        if (!file.commit())
            error = file.errorString();
    }

    lastWriteFailed = !error.isEmpty();
    if (lastWriteFailed) {
        const QString message = tr("\"aliases\" was not written: %1. The old file is unchanged.").arg(error);
        qDebug() << message;
        Log->log(message, Qt::red);
    } else {
        Log->log(QStringLiteral("** Finished"));
    }
    Log->log(QStringLiteral("**"));
    Log->log(QString());
}
