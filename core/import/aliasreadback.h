#ifndef ALIASREADBACK_H
#define ALIASREADBACK_H

#include <QByteArray>

#include <functional>
#include <string>
#include <string_view>

// Reads the lines a conversion writes, one at a time, as the mail system
// reads the file they make, and tells of each alias line it takes the key
// it stores and the value, as UTF-8 bytes. A line as a conversion usually writes it
// ("name:<TAB>member, member" of plain ASCII) is read at once; any other
// goes through AliasesFile's reading.
//
//     AliasReadBack back([](std::string_view key, std::string_view value) { ... });
//     back.addLines(piece); ...   // for each of conversion.linePieces()
//     back.finish();
class AliasReadBack
{
public:
    using Take = std::function<void(std::string_view key, std::string_view value)>;

    explicit AliasReadBack(Take take) : take(std::move(take)) { }

    // Whole lines of UTF-8, each ended by a line break.
    void addLines(const QByteArray &lines);
    // Reads what is left.
    void finish() { read(true); }

private:
    void read(bool last);
    void logicalLine(std::string_view line);

    Take take;
    std::string pending;
    std::string key;
};

#endif // ALIASREADBACK_H
