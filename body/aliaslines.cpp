#include "body/body.h"
#include "body/timing.h"

#include <QElapsedTimer>

namespace {

const QString aliasKind = QStringLiteral("A");
const QString commentKind = QStringLiteral("C");
const QString blankKind = QStringLiteral("B");

// Red marks a line that is not plain 7-bit ASCII (NUL counts as not plain).
QColor lineColour(const QString &line)
{
    for (const QChar c : line) {
        if (c.unicode() == 0 || c.unicode() > 0x7f)
            return Qt::red;
    }
    return Qt::black;
}

QString aliasLine(const QVector<QString> &row)
{
    // Sized once: large tables build millions of these.
    int length = row.at(1).size() + 2;
    for (int i = 2; i < row.size(); ++i)
        length += row.at(i).size() + 2;
    QString line;
    line.reserve(length);
    line += row.at(1);
    line += QLatin1String(":\t");
    for (int i = 2; i < row.size(); ++i) {
        if (i > 2)
            line += QLatin1String(", ");
        line += row.at(i);
    }
    return line;
}

QString commentLine(const QVector<QString> &row)
{
    QString line = QStringLiteral("# ");
    for (int i = 1; i < row.size(); ++i) {
        line += row.at(i);
        line += QLatin1Char(' ');
    }
    return line;
}

} // namespace

// "A", name, members...  gives  name:<TAB>member, member
// "C", words...          gives  # words<SPACE>
// "B" rows give one blank line per run; any other row gives nothing.
void Body::makeLines()
{
    QElapsedTimer timer;
    timer.start();
    bool blank = false;
    for (int r = 0; r < table.size(); ++r) {
        const QVector<QString> &row = table.at(r);
        if (row.isEmpty())
            continue;
        const QString &kind = row.at(0);
        if (kind == aliasKind) {
            if (row.size() < 2) {
                Log->log(tr("CSV line %1 is an alias row without a name; it gives no line.")
                                 .arg(r + 1), Qt::red);
                continue;
            }
            aliasLines.append(aliasLine(row));
            blank = false;
        } else if (kind == commentKind) {
            aliasLines.append(commentLine(row));
            blank = false;
        } else if (kind == blankKind && !blank) {
            aliasLines.append(QString());
            blank = true;
        }
    }
    qCDebug(lcTiming, "build %d lines: %lld ms", aliasLines.size(), timer.restart());
    Log->logAll(aliasLines, lineColour);
    qCDebug(lcTiming, "log lines: %lld ms", timer.elapsed());
}
