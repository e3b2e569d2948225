#include "core/aliases/aliaslines.h"
#include "core/aliases/aliasesfile.h"
#include "core/aliases/aliasname.h"
#include "core/table/tablechecks.h"

#include <vector>

namespace {

QString separatorOption(QChar separator)
{
    if (separator == QLatin1Char(','))
        return AliasLines::tr("read it without --separator");
    if (separator == QLatin1Char('\t'))
        return AliasLines::tr("read it with --separator tab");
    return AliasLines::tr("read it with --separator '%1'").arg(separator);
}

} // namespace

void AliasLines::build()
{
    // By the number of a name's key: the row of the first alias with it.
    std::vector<int> rowOfKey;
    bool separatorHinted = false;
    bool blank = false;
    for (int r = 0; r < table.size(); ++r) {
        if ((r & 0xfff) == 0)
            progressed(r, table.size());
        const FieldRow &row = table.at(r);
        if (row.isEmpty())
            continue;
        const int kind = row.at(0);
        if (kind == AliasKind) {
            if (row.size() < 2) {
                warn(r + 1, tr("%1 is an alias row without a name; it gives no line.").arg(rowNames.start(r + 1)));
                continue;
            }
            const int name = row.at(1);
            if (expandedSize(row) < 3) {
                warn(r + 1, tr("%1: the alias %2 has no members (none given, or rules removed them); "
                               "it gives no line, since the mail system would reject it.")
                                    .arg(rowNames.start(r + 1), fieldForMessage(pool.string(name))));
                continue;
            }
            const unsigned traits = aliasNameTraits(pool.data(name), pool.size(name));
            if (traits & HoldsAt)
                warn(r + 1, tr("%1: the alias name %2 holds \"@\", but the mail system takes local "
                               "names only (an empty name cell moves the first member into the name). The "
                               "line is written, with the name quoted.")
                                    .arg(rowNames.start(r + 1), fieldForMessage(pool.string(name))));
            if (traits & HoldsRouting)
                warn(r + 1, tr("%1: the alias name %2 holds \"%\" or \"!\", which the mail system rewrites "
                               "into an address elsewhere before it looks up an alias: no mail reaches this alias. "
                               "The line is written, with the name quoted where needed.")
                                    .arg(rowNames.start(r + 1), fieldForMessage(pool.string(name))));
            if (traits & HoldsTab)
                warn(r + 1, tr("%1: the alias name %2 holds a tab, which the mail system reads as a space.")
                                    .arg(rowNames.start(r + 1), fieldForMessage(pool.string(name))));
            // Equal keys are equal texts, so the pool numbers them alike.
            const int key = traits & NeedsFolding ? pool.intern(aliasNameKey(pool.string(name)).toUtf8()) : name;
            if (size_t(key) >= rowOfKey.size())
                rowOfKey.resize(size_t(pool.count()), -1);
            if (rowOfKey[size_t(key)] >= 0)
                warn(r + 1, tr("%1: the alias %2 is to the mail system the alias of %3 "
                               "(names are compared without letter case); only the first takes effect.")
                                    .arg(rowNames.start(r + 1), fieldForMessage(pool.string(name)),
                                         rowNames.within(rowOfKey[size_t(key)] + 1)));
            else
                rowOfKey[size_t(key)] = r;
            const int written = traits & NeedsQuotes ? pool.intern(quotedAliasName(pool.string(name)).toUtf8()) : name;
            output.append(OutputLine{ r, written });
            ++aliasLineCount;
            blank = false;
        } else if (kind == CommentKind) {
            output.append(OutputLine{ r, OutputLine::Comment });
            ++commentLineCount;
            blank = false;
        } else if (kind == BlankKind) {
            if (!blank)
                output.append(OutputLine{ r, OutputLine::Blank });
            blank = true;
        } else if (kind != RuleKind) {
            const QString kindText = pool.string(kind);
            QString text = tr("%1: the row kind %2 is none of R, A, C; the row gives nothing.")
                                   .arg(rowNames.start(r + 1), fieldForMessage(kindText));
            const QChar guess = separatorGuess(kindText, separator);
            if (!guess.isNull() && !separatorHinted) {
                separatorHinted = true;
                separatorGuessed = guess;
                text += QLatin1Char(' ');
                text += tr("The table looks separated by \"%1\": %2.")
                                .arg(guess == QLatin1Char('\t') ? QStringLiteral("\\t") : QString(guess),
                                     separatorOption(guess));
            }
            warn(r + 1, text);
        }
    }
}

// Lines are made only while they are written, in one reused buffer.
void AliasLines::append(QByteArray &bytes, int i) const
{
    const OutputLine &line = output.at(i);
    if (line.name == OutputLine::Blank)
        return;
    const FieldRow &row = table.at(line.row);
    if (line.name == OutputLine::Comment) {
        bytes += "# ";
        for (int i = 1; i < row.size(); ++i) {
            bytes.append(pool.data(row.at(i)), pool.size(row.at(i)));
            bytes += ' ';
        }
        return;
    }
    bytes.append(pool.data(line.name), pool.size(line.name));
    // Byte by byte: Qt 6 appends a text through its general insert.
    bytes.append(':').append('\t');
    const int start = bytes.size();
    for (int i = 2; i < row.size(); ++i) {
        const int rule = keyRowOf(row.at(i));
        if (rule >= 0) {
            const QByteArray &members = writtenRule(rule);
            if (!members.isEmpty()) {
                if (bytes.size() > start)
                    bytes.append(',').append(' ');
                bytes += members;
            }
            continue;
        }
        if (bytes.size() > start)
            bytes.append(',').append(' ');
        const int member = forms.written(row.at(i));
        bytes.append(pool.data(member), pool.size(member));
    }
}

const QByteArray &AliasLines::writtenRule(int rule) const
{
    auto it = writtenRules.find(rule);
    if (it != writtenRules.end())
        return *it;
    QByteArray members;
    const FieldRow &expansion = table.at(rule);
    for (int k = 2; k < expansion.size(); ++k) {
        if (k > 2)
            members.append(',').append(' ');
        const int member = forms.written(expansion.at(k));
        members.append(pool.data(member), pool.size(member));
    }
    return *writtenRules.insert(rule, members);
}

int AliasLines::expandedSize(const FieldRow &row) const
{
    if (keyRows.isEmpty() || row.size() < 2 || row.at(0) != AliasKind)
        return row.size();
    int size = 2;
    for (int i = 2; i < row.size(); ++i) {
        const int rule = keyRowOf(row.at(i));
        size += rule < 0 ? 1 : table.at(rule).size() - 2;
    }
    return size;
}

FieldRow AliasLines::expandedRow(int r) const
{
    const FieldRow &row = table.at(r);
    if (keyRows.isEmpty() || row.size() < 2 || row.at(0) != AliasKind)
        return row;
    FieldRow expanded = row.mid(0, 2);
    for (int i = 2; i < row.size(); ++i) {
        const int rule = keyRowOf(row.at(i));
        if (rule < 0)
            expanded.append(row.at(i));
        else
            expanded += table.at(rule).mid(2);
    }
    return expanded;
}

AliasLines::Alias AliasLines::alias(int i) const
{
    const OutputLine &line = output.at(i);
    if (line.name < 0)
        return Alias();
    return Alias{ line.row, pool.string(table.at(line.row).at(1)), pool.size(line.name) + 2 };
}

QString AliasLines::text(int i) const
{
    QByteArray bytes;
    append(bytes, i);
    return aliasText(bytes.constData(), size_t(bytes.size()));
}

AliasDiff::Pieces AliasLines::pieces(std::function<void(qint64 done, qint64 total)> progress) const
{
    int next = 0;
    const int pieceSize = 1 << 20;
    // One buffer for all pieces, when the caller lets go of each in time;
    // else a new one, taken at its size rather than grown to it.
    QByteArray piece;
    return [this, next, progress, piece]() mutable {
        if (progress)
            progress(next, output.size());
        piece.resize(0);
        if (piece.capacity() < pieceSize && next < output.size())
            piece.reserve(pieceSize + pieceSize / 16);
        while (next < output.size() && piece.size() < pieceSize) {
            append(piece, next++);
            piece += '\n';
        }
        return piece;
    };
}
