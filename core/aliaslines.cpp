#include "core/aliasname.h"
#include "core/conversion.h"
#include "core/tablechecks.h"

#include <QHash>

namespace {

const QString aliasKind = QStringLiteral("A");
const QString commentKind = QStringLiteral("C");
const QString blankKind = QStringLiteral("B");
const QString ruleKind = QStringLiteral("R");

QString aliasLine(const QString &name, const Conversion::Row &row)
{
    // Sized once: large tables build millions of these.
    int length = name.size() + 2;
    for (int i = 2; i < row.size(); ++i)
        length += row.at(i).size() + 2;
    QString line;
    line.reserve(length);
    line += name;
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

// Alias names told apart as the mail system tells them. A flat table of
// hashes and rows: a large table adds a name for each of its aliases, and
// the keys are compared only when their hashes agree.
class NameRows
{
public:
    explicit NameRows(const Conversion::Table &table) : table(table) {}

    // The row of an earlier name with key, or -1 when there is none; then
    // the name of row is remembered.
    int add(const QString &key, int row)
    {
        if ((used + 1) * 2 > cells.size())
            grow();
        const uint hash = qHash(key);
        for (int i = home(hash);; i = (i + 1) & mask) {
            Cell &cell = cells[i];
            if (cell.row < 0) {
                cell = Cell{ hash, row };
                ++used;
                return -1;
            }
            if (cell.hash == hash && aliasNameKey(table.at(cell.row).at(1)) == key)
                return cell.row;
        }
    }

private:
    struct Cell
    {
        uint hash = 0;
        int row = -1;
    };

    // Names such as alias-0001, alias-0002... hash to neighbouring values;
    // the top bits of a multiplied hash spread them over the whole table.
    int home(uint hash) const { return int((hash * 2654435769u) >> shift); }

    void grow()
    {
        QVector<Cell> old(qMax(1024, cells.size() * 2));
        old.swap(cells);
        mask = cells.size() - 1;
        shift = 32;
        for (int size = cells.size(); size > 1; size /= 2)
            --shift;
        for (const Cell &cell : qAsConst(old)) {
            if (cell.row < 0)
                continue;
            int i = home(cell.hash);
            while (cells.at(i).row >= 0)
                i = (i + 1) & mask;
            cells[i] = cell;
        }
    }

    const Conversion::Table &table;
    QVector<Cell> cells;
    int used = 0;
    int mask = 0;
    int shift = 32;
};

QString separatorOption(QChar separator)
{
    if (separator == QLatin1Char(','))
        return Conversion::tr("read it without --separator");
    if (separator == QLatin1Char('\t'))
        return Conversion::tr("read it with --separator tab");
    return Conversion::tr("read it with --separator '%1'").arg(separator);
}

} // namespace

// "A", name, members...  gives  name:<TAB>member, member
// "C", words...          gives  # words<SPACE>
// "B" rows give one blank line per run; any other row gives nothing.
// What the mail system would read otherwise than the table means is
// warned about: an alias it would reject gives no line, any other is
// written as the table has it, with its name quoted where needed.
void Conversion::makeLines()
{
    NameRows nameRows(table);
    bool separatorHinted = false;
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
                warn(r + 1, tr("CSV line %1 is an alias row without a name; it gives no line.").arg(r + 1));
                continue;
            }
            const QString &name = row.at(1);
            if (row.size() < 3) {
                warn(r + 1, tr("CSV line %1: the alias %2 has no members (none given, or rules removed them); "
                               "it gives no line, since the mail system would reject it.")
                                    .arg(r + 1).arg(fieldForMessage(name)));
                continue;
            }
            const unsigned traits = aliasNameTraits(name);
            if (traits & HoldsAt)
                warn(r + 1, tr("CSV line %1: the alias name %2 holds \"@\", but the mail system takes local "
                               "names only (an empty name cell moves the first member into the name). The "
                               "line is written, with the name quoted.")
                                    .arg(r + 1).arg(fieldForMessage(name)));
            if (traits & HoldsTab)
                warn(r + 1, tr("CSV line %1: the alias name %2 holds a tab, which the mail system reads as a "
                               "space.")
                                    .arg(r + 1).arg(fieldForMessage(name)));
            const int first = nameRows.add(traits & NeedsFolding ? aliasNameKey(name) : name, r);
            if (first >= 0)
                warn(r + 1, tr("CSV line %1: the alias %2 is to the mail system the alias of CSV line %3 "
                               "(names are compared without letter case); only the first takes effect.")
                                    .arg(r + 1).arg(fieldForMessage(name)).arg(first + 1));
            aliasLines.append(aliasLine(traits & NeedsQuotes ? quotedAliasName(name) : name, row));
            ++aliasLineCount;
            blank = false;
        } else if (kind == commentKind) {
            aliasLines.append(commentLine(row));
            ++commentLineCount;
            blank = false;
        } else if (kind == blankKind) {
            if (!blank)
                aliasLines.append(QString());
            blank = true;
        } else if (kind != ruleKind) {
            QString text = tr("CSV line %1: the row kind %2 is none of R, A, C; the row gives nothing.")
                                   .arg(r + 1).arg(fieldForMessage(kind));
            const QChar guess = separatorGuess(kind, separator);
            if (!guess.isNull() && !separatorHinted) {
                separatorHinted = true;
                text += QLatin1Char(' ');
                text += tr("The table looks separated by \"%1\": %2.")
                                .arg(guess == QLatin1Char('\t') ? QStringLiteral("\\t") : QString(guess),
                                     separatorOption(guess));
            }
            warn(r + 1, text);
        }
    }
    messages.reserve(messages.size() + aliasLines.size());
    for (const QString &line : qAsConst(aliasLines))
        messages.append(Message{ Message::Line, 0, line });
    reportWarnings();
}
