#include "core/conversion.h"

namespace {

const QString aliasKind = QStringLiteral("A");
const QString commentKind = QStringLiteral("C");
const QString blankKind = QStringLiteral("B");

QString aliasLine(const Conversion::Row &row)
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

QString commentLine(const Conversion::Row &row)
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
void Conversion::makeLines()
{
    bool blank = false;
    for (int r = 0; r < table.size(); ++r) {
        if ((r & 0xfff) == 0)
            progressed(Stage::Building, r, table.size());
        const Row &row = table.at(r);
        if (row.isEmpty())
            continue;
        const QString &kind = row.at(0);
        if (kind == aliasKind) {
            if (row.size() < 2) {
                report(Message::Warning, r + 1,
                       tr("CSV line %1 is an alias row without a name; it gives no line.").arg(r + 1));
                continue;
            }
            aliasLines.append(aliasLine(row));
            ++aliasLineCount;
            blank = false;
        } else if (kind == commentKind) {
            aliasLines.append(commentLine(row));
            blank = false;
        } else if (kind == blankKind && !blank) {
            aliasLines.append(QString());
            blank = true;
        }
    }
    messages.reserve(messages.size() + aliasLines.size());
    for (const QString &line : qAsConst(aliasLines))
        messages.append(Message{ Message::Line, 0, line });
}
