#include "body/body.h"
#include "body/busycursor.h"
#include "body/timing.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

void Body::csvFileSelected(const QString &fname)
{
    BusyCursor busy;
    // Each load stands alone: a second one never repeats the rows or
    // lines of an earlier one.
    table.clear();
    aliasLines.clear();
    lastLoadFailed = false;

    QElapsedTimer timer;
    timer.start();
    csvFileName = fname;
    readCsv(fname);
    qCDebug(lcTiming, "read %d rows: %lld ms", table.size(), timer.restart());
    expandRules();
    qCDebug(lcTiming, "expand rules: %lld ms", timer.restart());
    makeLines();
}

void Body::readCsv(const QString &fname)
{
    QFile file(fname);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QString message = tr("Can't open %1 as a CSV file to read.").arg(fname);
        qDebug() << message;
        failLoad(message);
        return;
    }

    // The stream's default decoding; it also drops a byte-order mark.
    QTextStream in(&file);
    QString line;
    while (in.readLineInto(&line)) {
        QVector<QString> row;
        QString rest = line;
        QString field;
        while (!rest.isEmpty()) {
            rest = takeCsvField(rest, field);
            if (field.startsWith(QLatin1Char('#')))
                break;
            if (!field.isEmpty())
                row.append(field);
        }
        if (row.isEmpty())
            row = { QStringLiteral("B"), QString(), QString() };
        table.append(row);
    }
}

void Body::failLoad(const QString &message)
{
    lastLoadFailed = true;
    Log->log(message, Qt::red);
}

QString takeCsvField(const QString &line, QString &field)
{
    field.clear();
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char(',') && !quoted)
            return line.mid(i + 1);
        else
            field.append(c);
    }
    return QString();
}
