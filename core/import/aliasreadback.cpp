#include "core/import/aliasreadback.h"
#include "core/aliases/aliasrecords.h"
#include "core/aliases/aliastokenizer.h"
#include "core/aliases/validutf8.h"

namespace {

// Lines are read in pieces of about this size.
const size_t pieceSize = 1 << 18;

// The usual line, read at once: the mail system takes the alias with the
// name's letters lowered as its key, and its value spelled just as the
// line has it.
bool readPlain(std::string_view line, std::string *key, std::string_view *value)
{
    size_t colon = 0, first = 0;
    bool nonAscii = false;
    if (!AliasTokens::isUsualLine(line.data(), line.size(), &colon, &first, &nonAscii)
        || (nonAscii && !isValidUtf8(line.data(), line.size())))
        return false;
    key->assign(line.data(), colon);
    for (char &c : *key) {
        if (c >= 'A' && c <= 'Z')
            c = char(c + ('a' - 'A'));
    }
    *value = line.substr(first);
    return true;
}

} // namespace

void AliasReadBack::addLines(const QByteArray &lines)
{
    pending.append(lines.constData(), size_t(lines.size()));
    if (pending.size() >= pieceSize)
        read(false);
}

void AliasReadBack::read(bool last)
{
    const size_t taken = AliasRecords::split(pending.data(), pending.size(), last,
                                             [this](std::string_view line, size_t, bool) { logicalLine(line); });
    pending.erase(0, taken);
}

void AliasReadBack::logicalLine(std::string_view line)
{
    std::string_view value;
    if (readPlain(line, &key, &value)) {
        take(key, value);
        return;
    }
    const AliasEntry entry = AliasRecords::entry(line);
    if (entry.line != 0) {
        take(std::string_view(entry.key.constData(), size_t(entry.key.size())),
             std::string_view(entry.valueBytes.constData(), size_t(entry.valueBytes.size())));
    }
}
