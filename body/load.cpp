#include "body/body.h"
#include "body/busycursor.h"
#include "body/fieldpool.h"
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
    // Equal fields share one string: less memory for large tables, and
    // rule expansion can tell equal fields by their shared data alone.
    FieldPool pool;
    const QVector<QString> blankRow{ pool.shared(u"B"), QString(), QString() };

    QString line;
    QString field;
    // Gathered here, then copied once at their final size: no row grows.
    QVector<QString> fields;
    while (in.readLineInto(&line)) {
        fields.clear();
        for (int next = 0; next >= 0 && next < line.size();) {
            next = takeCsvField(line, next, field);
            if (field.startsWith(QLatin1Char('#')))
                break;
            if (!field.isEmpty())
                fields.append(pool.shared(field));
        }
        table.append(fields.isEmpty() ? blankRow : QVector<QString>(fields.cbegin(), fields.cend()));
    }
}

void Body::failLoad(const QString &message)
{
    lastLoadFailed = true;
    Log->log(message, Qt::red);
}

int takeCsvField(const QString &line, int from, QString &field)
{
    field.resize(0); // keeps the buffer for the next field
    const QChar *text = line.constData();
    bool quoted = false;
    int run = from; // start of the text not yet appended
    for (int i = from; i < line.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"')) {
            field.append(text + run, i - run);
            run = i + 1;
            quoted = !quoted;
        } else if (c == QLatin1Char(',') && !quoted) {
            field.append(text + run, i - run);
            return i + 1;
        }
    }
    field.append(text + run, line.size() - run);
    return -1;
}
