/*
 * Gathers the aliases of a conversion into a table, and derives from it a second table that holds
 * the outcome of a comparison with the aliases file. The text of the lines is kept in the pieces
 * it came in; each alias holds only the piece, offset and size of its members, which are read when
 * asked for. readLines lists the aliases that the comparison has a state for, in line order, and
 * comparedWith relies on it to pair states with aliases.
 */
#include "window/aliastable.h"
#include "window/changepreview.h"
#include "core/conversion.h"

#include "core/aliases/aliasesfile.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>

namespace {

// Leaves every byte outside A to Z alone, whatever the locale.
char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

} // namespace

AliasTable AliasTable::of(const Conversion &conversion, const Messages &messages)
{
    AliasTable table;
    table.fromSheet = conversion.rowNames().rowSource() == RowNames::SheetRows;
    table.aliases.reserve(conversion.aliasCount());
    // The lines come in pieces of whole lines, each line ended by a break.
    const AliasDiff::Pieces pieces = conversion.linePieces();
    QByteArray piece;
    int at = 0;
    for (int i = 0; i < conversion.lineCount(); ++i) {
        // The finished piece is stored only when the next is needed, so while a piece is being
        // read, pieces.size() is the index it will have.
        if (at >= piece.size()) {
            if (!piece.isEmpty())
                table.pieces.append(piece);
            piece = pieces();
            at = 0;
            if (piece.isEmpty())
                break;
        }
        const char *start = piece.constData() + at;
        const char *end = static_cast<const char *>(std::memchr(start, '\n', size_t(piece.size() - at)));
        // The size leaves out the break; the + 1 below steps over it to the next line.
        const int size = int(end - start);
        at += size + 1;
        AliasLines::Alias line = conversion.aliasLine(i);
        // Skipped only after at has moved past the line, or the lines that follow would be read
        // from the wrong place.
        if (line.row < 0)
            continue;
        // A name that starts with "#" makes the line a comment to the mail
        // system; a quoted one starts with the quote.
        if (!line.name.startsWith(QLatin1Char('#')))
            table.readLines.append(table.aliases.size());
        // The offset goes back from at to the start of the line and on to the members. For "bob:
        // x,y" starting at 100, size is 8, at is 109 and membersAt 5: the members start at 105 and
        // are 3 long. The row is stored plus one, which leaves 0 for removed aliases.
        table.aliases.append(Alias{ std::move(line.name), line.row + 1, NotCompared, -1, int(table.pieces.size()),
                                    at - size - 1 + line.membersAt, size - line.membersAt });
    }
    // The last piece has no successor to trigger its storing in the loop.
    if (!piece.isEmpty())
        table.pieces.append(piece);
    table.lineAliases = table.aliases.size();
    // A warning without a line has no alias to belong to and is left out here; the total below
    // comes from the conversion itself.
    for (const Message &message : messages) {
        if (message.kind == Message::Warning && message.csvLine > 0)
            table.warnings[message.csvLine].append(message.text);
    }
    table.warningsFound = conversion.warningCount();
    table.counts[NotCompared] = table.lineAliases;
    return table;
}

QString AliasTable::members(const Alias &alias) const
{
    return alias.size > 0 ? aliasText(membersData(alias), size_t(alias.size)) : QString();
}

// lower has to be the lower-case form of text, or empty if text is not ASCII. With it the stored
// bytes are searched in place and no string is built for each row; only the stored side is folded.
bool AliasTable::membersHold(const Alias &alias, const QString &text, const QByteArray &lower) const
{
    if (lower.isEmpty())
        return members(alias).contains(text, Qt::CaseInsensitive);
    const char *data = membersData(alias);
    return std::search(data, data + alias.size, lower.cbegin(), lower.cend(),
                       [](char a, char b) { return asciiLower(a) == b; })
            != data + alias.size;
}

int AliasTable::compareMembers(const Alias &a, const Alias &b) const
{
    const char *x = membersData(a);
    const char *y = membersData(b);
    const int common = std::min(a.size, b.size);
    // Lists expanded from the same rules share long starts: skip equal
    // blocks whole, and look at letters only in a block that differs.
    const int blockSize = 64;
    // Both paths move i to the end of the block. If the lists first differ at byte 70, bytes 0 to
    // 63 are skipped at once and the letters are looked at from 64. A block that differs only in
    // letter case runs through the inner loop and the search goes on.
    for (int i = 0; i < common;) {
        const int end = std::min(common, i + blockSize);
        if (std::memcmp(x + i, y + i, size_t(end - i)) == 0) {
            i = end;
            continue;
        }
        for (; i < end; ++i) {
            const char p = asciiLower(x[i]);
            const char q = asciiLower(y[i]);
            // Compared as unsigned, so that bytes above 127 come after ASCII whether or not char
            // is signed.
            if (p != q)
                return uchar(p) < uchar(q) ? -1 : 1;
        }
    }
    // One list is the start of the other, letter case aside: the shorter comes first.
    return a.size - b.size;
}

AliasTable AliasTable::comparedWith(const ChangePreview &preview) const
{
    AliasTable table = *this;
    // Drops the removed aliases that an earlier comparison may have appended, leaving those that
    // stand for lines.
    table.aliases.resize(lineAliases);
    table.changes.clear();
    std::fill(std::begin(table.counts), std::end(table.counts), 0);
    table.whyNotCompared.clear();
    const AliasDiff &diff = preview.changes;
    State all = NotCompared;
    // The order matters: a refusal outweighs a new file, and only for a file that existed is the
    // comparison itself asked.
    if (!preview.refusal.isEmpty())
        table.whyNotCompared = preview.refusal;
    else if (!preview.existed)
        all = Added; // the file is new
    else if (!diff.compared())
        table.whyNotCompared = diff.skipReason();
    // States are paired with readLines by position alone. If their numbers differ, any pairing
    // could give an alias the state of another, so all get one common state instead.
    if (all != NotCompared || !table.whyNotCompared.isEmpty() || diff.lineStates().size() != readLines.size()) {
        if (table.whyNotCompared.isEmpty() && all == NotCompared)
            table.whyNotCompared = QCoreApplication::translate("Body", "the lines did not match the comparison");
        for (Alias &alias : table.aliases)
            alias.state = all;
        table.counts[all] = lineAliases;
        return table;
    }
    // The changed aliases come in the order of the lines, then the removed.
    table.changes = diff.losses();
    int change = 0;
    for (Alias &alias : table.aliases)
        alias.state = Ignored; // a comment to the mail system
    // For the states Added, Changed, Unchanged, Changed and three losses, the second alias takes
    // change 0 and the fourth change 1; the loss left over, 2, becomes a removed alias below.
    const QByteArray &states = diff.lineStates();
    for (int i = 0; i < readLines.size(); ++i) {
        Alias &alias = table.aliases[readLines.at(i)];
        switch (AliasDiff::LineState(states.at(i))) {
        case AliasDiff::Added:
            alias.state = Added;
            break;
        case AliasDiff::Changed:
            // A loss with nothing after it is a removal, so it is not given to a changed line,
            // even when fewer changes were kept than there are changed lines.
            alias.state = Changed;
            if (change < table.changes.size() && !table.changes.at(change).after.isEmpty())
                alias.change = change++;
            break;
        case AliasDiff::Unchanged:
            alias.state = Unchanged;
            break;
        case AliasDiff::Ignored:
            break;
        }
    }
    // A removed alias has no line and no member range of its own; its members are found through
    // the index of its change.
    for (; change < table.changes.size(); ++change) {
        const AliasDiff::Loss &removed = table.changes.at(change);
        table.aliases.append(Alias{ removed.name, 0, Removed, change });
    }
    for (const Alias &alias : qAsConst(table.aliases))
        ++table.counts[alias.state];
    // Past the bound on what a comparison keeps, the removed are counted only.
    table.counts[Removed] = diff.removed();
    return table;
}
