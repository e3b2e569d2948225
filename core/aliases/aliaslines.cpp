/*
 * Turns a table of rule, alias and comment rows into the lines of an aliases file. build() walks
 * the rows, warns of what the mail system would reject, ignore or read otherwise, and keeps for
 * each line its row and the pool number of its written name. append() makes a line's text from
 * these on request, and text() and pieces() go through it, so build() has to run first. A member
 * that names a rule stands for that rule's members, whose joined text and size are kept after
 * their first use.
 */
#include "core/aliases/aliaslines.h"
#include "core/aliases/aliasesfile.h"
#include "core/aliases/tablechecks.h"

#include <vector>

namespace {

// The advice that goes with a guessed separator. A comma needs no option, a tab is given by word
// since it can't be seen on a command line, and another character goes in quotes so that the shell
// leaves it alone: ";" gives --separator ';'.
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
    bytes = 0;
    longest = 0;
    // Takes the size of one line with its line end, for the running total and the longest line.
    const auto counted = [this](qint64 lineBytes) {
        bytes += lineBytes;
        longest = qMax(longest, lineBytes);
    };
    // By the number of a name's key: the row of the first alias with it.
    std::vector<int> rowOfKey;
    bool separatorHinted = false;
    // True while the last line written is a blank one. Rows that give no line leave it as it is,
    // so blank rows on both sides of a rule row still give one blank line.
    bool blank = false;
    for (int r = 0; r < table.size(); ++r) {
        // Reports at row 0 and then at each 4096th row.
        if ((r & 0xfff) == 0)
            progressed(r, table.size());
        const FieldRow &row = table.at(r);
        if (row.isEmpty())
            continue;
        const int kind = row.at(0);
        if (kind == AliasKind) {
            if (row.size() < 2) {
                warn(r + 1, tr("%1 is an alias row without a name; it gives no line.").arg(rowNames.start(r + 1)), "unnamed-alias");
                continue;
            }
            const int name = row.at(1);
            // Counted with rules expanded: two fields are the kind and the name, so less than
            // three means no member, also when the row names only rules that are empty. This and
            // the next check come before the name is entered in rowOfKey, so an alias that gives
            // no line does not take the name from a later one.
            if (expandedSize(row) < 3) {
                warn(r + 1, tr("%1: the alias %2 has no members (none given, or rules removed them); "
                               "it gives no line, since the mail system would reject it.")
                                    .arg(rowNames.start(r + 1), fieldForMessage(pool.string(name))),
                     "no-members", pool.string(name));
                continue;
            }
            // The check expands the row, so it is left out when no form is refused at all.
            if (forms.anyRefused() && refusedMember(r))
                continue;
            // Found from the pool's bytes in one call; a string is made only for a name that has
            // one of these traits or needs a warning.
            const unsigned traits = system.nameTraits(pool.data(name), pool.size(name));
            if (traits & HoldsAt)
                warn(r + 1, tr("%1: the alias name %2 holds \"@\", but the mail system takes local "
                               "names only (an empty name cell moves the first member into the name). The "
                               "line is written, with the name quoted.")
                                    .arg(rowNames.start(r + 1), fieldForMessage(pool.string(name))),
                     "name-holds-at", pool.string(name));
            if (traits & HoldsRouting)
                warn(r + 1, tr("%1: the alias name %2 holds \"%\" or \"!\", which the mail system rewrites "
                               "into an address elsewhere before it looks up an alias: no mail reaches this alias. "
                               "The line is written, with the name quoted where needed.")
                                    .arg(rowNames.start(r + 1), fieldForMessage(pool.string(name))),
                     "name-holds-routing", pool.string(name));
            if (traits & HoldsTab)
                warn(r + 1, tr("%1: the alias name %2 holds a tab, which the mail system reads as a space.")
                                    .arg(rowNames.start(r + 1), fieldForMessage(pool.string(name))),
                     "name-holds-tab", pool.string(name));
            if (traits & PastAscii) {
                const QString problem = system.nameProblem(pool.string(name));
                if (!problem.isEmpty())
                    warn(r + 1, tr("%1: the alias %2 is written, but %3")
                                        .arg(rowNames.start(r + 1), fieldForMessage(pool.string(name)), problem),
                         "name-not-carried", pool.string(name));
            }
            // Equal keys are equal texts, so the pool numbers them alike.
            const int key = traits & NeedsFolding ? pool.intern(system.nameKey(pool.string(name)).toUtf8()) : name;
            // Interning a folded name may have added a number past the end of the vector. Growing
            // it to the pool's count covers the numbers given so far; -1 marks a key that no alias
            // has taken.
            if (size_t(key) >= rowOfKey.size())
                rowOfKey.resize(size_t(pool.count()), -1);
            if (rowOfKey[size_t(key)] >= 0) {
                const QString first = rowNames.within(rowOfKey[size_t(key)] + 1);
                // Where the first of equal names counts, the later line does no harm and is still
                // written after the warning. Elsewhere the row is dropped. In both cases rowOfKey
                // keeps the first row, so a third alias of the name is reported against the first,
                // not the second.
                if (system.firstOfEqualNamesCounts()) {
                    warn(r + 1, tr("%1: the alias %2 is to the mail system the alias of %3 "
                                   "(names are compared without letter case); only the first takes effect.")
                                        .arg(rowNames.start(r + 1), fieldForMessage(pool.string(name)), first),
                         "duplicate-alias", pool.string(name));
                } else {
                    // The later line would replace the first, or spoil the file.
                    warn(r + 1, tr("%1: the alias %2 is to %3 the alias of %4 (names are compared without "
                                   "letter case), which would take the later one or refuse the file; only the "
                                   "first is written.")
                                        .arg(rowNames.start(r + 1), fieldForMessage(pool.string(name)),
                                             system.displayName(), first),
                         "duplicate-alias", pool.string(name));
                    continue;
                }
            } else {
                rowOfKey[size_t(key)] = r;
            }
            const int written = traits & NeedsQuotes ? pool.intern(system.writtenName(pool.string(name)).toUtf8()) : name;
            // Has to come before the append below: output.size() is now the index this line is
            // about to take, and append() looks up split lines by that index. A limit of 0 means
            // that lines may have any length.
            if (system.lineLimit() > 0)
                splitIfLong(r, int(output.size()), written);
            output.append(OutputLine{ r, written });
            ++aliasLineCount;
            counted(writtenSize(output.last()));
            blank = false;
        } else if (kind == CommentKind) {
            output.append(OutputLine{ r, OutputLine::Comment });
            ++commentLineCount;
            counted(writtenSize(output.last()));
            blank = false;
        } else if (kind == BlankKind) {
            if (!blank) {
                output.append(OutputLine{ r, OutputLine::Blank });
                // Just the line end. writtenSize() can't be asked here, since it has no case for a
                // blank line and would take the marker for a pool number.
                counted(1);
            }
            blank = true;
        } else if (kind != RuleKind) {
            const QString kindText = pool.string(kind);
            QString text = tr("%1: the row kind %2 is none of R, A, C; the row gives nothing.")
                                   .arg(rowNames.start(r + 1), fieldForMessage(kindText));
            const QChar guess = separatorGuess(kindText, separator);
            // The hint is given with the first row that allows a guess. A table read with the
            // wrong separator would otherwise repeat it for row after row.
            if (!guess.isNull() && !separatorHinted) {
                separatorHinted = true;
                separatorGuessed = guess;
                text += QLatin1Char(' ');
                text += tr("The table looks separated by \"%1\": %2.")
                                .arg(guess == QLatin1Char('\t') ? QStringLiteral("\\t") : QString(guess),
                                     separatorOption(guess));
            }
            warn(r + 1, text, "unknown-row-kind");
        }
    }
}

// Lines are made only while they are written, in one reused buffer.
void AliasLines::append(QByteArray &bytes, int i) const
{
    // Writes the text of line i without a line end, which the caller adds; a blank line therefore
    // adds nothing.
    const OutputLine &line = output.at(i);
    if (line.name == OutputLine::Blank)
        return;
    const FieldRow &row = table.at(line.row);
    if (line.name == OutputLine::Comment) {
        bytes += "# ";
        // The fields after the kind are joined again with a blank after each, the last one
        // included: the fields "a" and "b" give "# a b ". writtenSize() counts that last blank
        // too, so the two have to change together.
        for (int i = 1; i < row.size(); ++i) {
            bytes.append(pool.data(row.at(i)), pool.size(row.at(i)));
            bytes += ' ';
        }
        return;
    }
    // The set is empty for most tables, and asking that first saves a lookup for each line.
    if (!splitLines.isEmpty() && splitLines.contains(i)) {
        appendSplit(bytes, line);
        return;
    }
    bytes.append(pool.data(line.name), pool.size(line.name));
    // Byte by byte: Qt 6 appends a text through its general insert.
    bytes.append(':').append('\t');
    // Where the members begin. A separator is written only once something stands after this point,
    // so a rule without members, even in first place, leaves no stray comma.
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

// Whether a member of alias row r can't be written for the mail system;
// the alias then gives no line, with a warning.
bool AliasLines::refusedMember(int r)
{
    // Expanded first, so that a refused member inside a rule also stops the alias that uses the
    // rule. The first one found ends the search: one warning per alias.
    const FieldRow expanded = expandedRow(r);
    for (int k = 2; k < expanded.size(); ++k) {
        const QString why = forms.refusal(expanded.at(k));
        if (why.isEmpty())
            continue;
        warn(r + 1, tr("%1: the alias %2 gives no line: its member %3 %4.")
                            .arg(rowNames.start(r + 1), fieldForMessage(pool.string(expanded.at(1))),
                                 fieldForMessage(pool.string(expanded.at(k))), why),
             "refused-member", pool.string(expanded.at(1)));
        return true;
    }
    return false;
}

// The written members of row r, its rules expanded, in order.
QVector<QByteArray> AliasLines::writtenMembers(int r) const
{
    const FieldRow expanded = expandedRow(r);
    QVector<QByteArray> members;
    // Needs an alias row with a name; a shorter row would give a negative size here.
    members.reserve(expanded.size() - 2);
    for (int k = 2; k < expanded.size(); ++k) {
        const int member = forms.written(expanded.at(k));
        members.append(QByteArray(pool.data(member), pool.size(member)));
    }
    return members;
}

// The name of part n (from 2) of a split alias: its name and "-partN".
QByteArray AliasLines::partName(int name, int n) const
{
    // The suffix is added to the name as the table has it, before it is put in written form. Added
    // to the written name, it would land behind a closing quote.
    return system.writtenName(pool.string(name) + QStringLiteral("-part%1").arg(n)).toUtf8();
}

// An alias whose line the mail system would not read whole is written as
// several, each below its limit: the first under the alias's name, the rest
// as sub-aliases named after it, each naming the next. Nested aliases are
// expanded wherever they stand, so mail reaches the same members.
void AliasLines::splitIfLong(int r, int index, int written)
{
    // The 2 is for the colon and tab, and each member below counts with a ", ". A name of 4 bytes
    // with three members of 15 bytes gives 4 + 2 + 3 * 17 = 57; the last separator is counted
    // though not written, so the sum errs on the high side.
    qint64 size = pool.size(written) + 2;
    for (const QByteArray &member : writtenMembers(r))
        size += member.size() + 2;
    if (size <= system.lineLimit())
        return;
    splitLines.insert(index);
    // Made only to count the lines for the warning; append() makes them again when they are
    // written. The last line has no line end, hence the + 1 below.
    QByteArray lines;
    appendSplit(lines, OutputLine{ r, written });
    warn(r + 1, tr("%1: the members of the alias %2 take %3 bytes, more than %4 reads on one line (%5 bytes); "
                   "they are written as %6 lines, the alias and sub-aliases named after it with -part2 and on, "
                   "which deliver to the same members.")
                        .arg(rowNames.start(r + 1), fieldForMessage(pool.string(table.at(r).at(1))))
                        .arg(size)
                        .arg(system.displayName())
                        .arg(system.lineLimit())
                        .arg(lines.count('\n') + 1),
         "split-alias", pool.string(table.at(r).at(1)));
}

// Writes the alias as a chain of lines, each but the last ending with the name of the next. With a
// limit of 40, a name of 4 bytes, part names of 10 and three members of 15, each line takes one
// member: the second member would bring the first line to 21 + 2 + 15 + 12 = 50 bytes, and the
// third would bring the second line to 27 + 2 + 15 = 44. Like append(), it leaves out the final
// line end.
void AliasLines::appendSplit(QByteArray &bytes, const OutputLine &line) const
{
    const int limit = system.lineLimit();
    const int name = table.at(line.row).at(1);
    const QVector<QByteArray> members = writtenMembers(line.row);
    QByteArray written(pool.data(line.name), pool.size(line.name));
    int k = 0;
    for (int part = 2;; ++part) {
        const int lineStart = bytes.size();
        bytes += written;
        bytes.append(':').append('\t');
        const int start = bytes.size();
        const QByteArray next = partName(name, part);
        for (; k < members.size(); ++k) {
            // Each line keeps room for the name of the next part, unless
            // the rest fits.
            const bool last = k + 1 == members.size();
            const qint64 size = bytes.size() - lineStart + (bytes.size() > start ? 2 : 0) + members.at(k).size()
                    + (last ? 0 : 2 + next.size());
            // The first member of a line is taken whatever its size. Without that, a member longer
            // than the limit would never be written and the loop would not end; its line is then
            // longer than the limit.
            if (bytes.size() > start && size > limit)
                break;
            if (bytes.size() > start)
                bytes.append(',').append(' ');
            bytes += members.at(k);
        }
        if (k == members.size())
            return;
        bytes.append(',').append(' ');
        bytes += next;
        bytes += '\n';
        // The name that closes this line is the one that opens the next, byte for byte, so the
        // chain can't break.
        written = next;
    }
}

// The members of a rule, joined once and kept, since many aliases may name the same rule. The
// result refers into the cache: append() is done with it before it asks for another rule.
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

// What append() writes of line, its line end included, counted without
// making its text: a rule's members are counted once.
qint64 AliasLines::writtenSize(const OutputLine &line)
{
    const FieldRow &row = table.at(line.row);
    if (line.name == OutputLine::Comment) {
        // "# " and the line end.
        qint64 size = 3;
        for (int i = 1; i < row.size(); ++i)
            size += pool.size(row.at(i)) + 1;
        return size;
    }
    // Adds up the members without separators between them and counts in *count the parts that need
    // one. A rule is one part, its inner separators already in its size; an empty rule is no part,
    // just as append() writes no comma for it.
    const auto memberBytes = [this](const FieldRow &members, int from, qint64 *count) {
        qint64 size = 0;
        for (int i = from; i < members.size(); ++i) {
            const int rule = keyRowOf(members.at(i));
            if (rule < 0) {
                size += pool.size(forms.written(members.at(i)));
                ++*count;
                continue;
            }
            // By the rule's row: -1 for not counted yet, 0 for a rule known to be empty. Made at
            // the first use of a rule, so a table without rules does without it.
            if (ruleBytes.empty())
                ruleBytes.assign(size_t(table.size()), -1);
            qint64 &known = ruleBytes[size_t(rule)];
            if (known < 0) {
                qint64 ruleMembers = 0;
                known = 0;
                for (int k = 2; k < table.at(rule).size(); ++k, ++ruleMembers)
                    known += pool.size(forms.written(table.at(rule).at(k)));
                known += 2 * qMax(qint64(0), ruleMembers - 1);
            }
            if (known > 0) {
                size += known;
                ++*count;
            }
        }
        return size;
    };
    qint64 parts = 0;
    const qint64 size = pool.size(line.name) + 2 + memberBytes(row, 2, &parts);
    // One separator fewer than parts, and the line end. A name of 4 bytes, a rule with two members
    // of 5 and a member of 6 give 4 + 2 + (12 + 6) + 2 + 1 = 27.
    return size + 2 * qMax(qint64(0), parts - 1) + 1;
}

// The size expandedRow() would have, without making the row. A rule counts for its fields after
// the first two, which may be none; it has to follow the same conditions as expandedRow().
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

// The row with each rule replaced by its members, in place and in order. It goes one level deep:
// what a rule holds is taken as it stands, not looked up again. Rows other than aliases come back
// unchanged.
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
    // Comment and blank lines have negative markers in place of a name and give an empty Alias.
    // For an alias, the last value is where its members start in the line, in bytes: the written
    // name, the colon and the tab.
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

// Gives the whole file through repeated calls, in pieces of whole lines; an empty piece means the
// end, since even a blank line adds its line end. The position lives in the returned function,
// which also refers to this object and so must not outlive it.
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
        // Unlike clear(), this keeps the reserved buffer if no one else still holds the last
        // piece.
        piece.resize(0);
        // The sixteenth on top is room for the line that crosses the piece size, as a line is
        // never cut. Nothing is reserved for the empty piece at the end.
        if (piece.capacity() < pieceSize && next < output.size())
            piece.reserve(pieceSize + pieceSize / 16);
        while (next < output.size() && piece.size() < pieceSize) {
            append(piece, next++);
            piece += '\n';
        }
        return piece;
    };
}
