#ifndef ALIASRECORDS_H
#define ALIASRECORDS_H

#include "core/aliases/aliasesfile.h"

#include <deque>
#include <string>
#include <string_view>
#include <vector>

// The logical lines of an aliases file, gathered as AliasesFile gathers
// them (a line and its continuation lines, without the comment and blank
// lines between), kept as bytes. Two equal logical lines are the same alias
// to the mail system, so a comparison of two files needs to read as the
// mail system reads them only the lines that differ; what it needs of the
// others is the key each is stored under, which key() finds without the
// whole reading for the usual line.
class AliasRecords
{
public:
    // Appends the logical lines of text, which the mail system would read
    // from its start. The bytes of a line that is not continued stay in
    // text, which must outlive the records.
    void split(const char *text, size_t size);
    void clear();

    size_t size() const { return records.size(); }
    std::string_view at(size_t i) const { return records[i]; }

    // The folded name (UTF-8) of the alias the mail system takes from a
    // logical line, into key; false when it takes none from it.
    static bool key(std::string_view record, std::string &key);
    // The alias the mail system takes from a logical line (none: an empty
    // name and value).
    static AliasEntry entry(std::string_view record);

private:
    std::vector<std::string_view> records;
    std::deque<std::string> joined; // the lines continued, joined
};

#endif // ALIASRECORDS_H
