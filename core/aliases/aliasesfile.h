#ifndef ALIASESFILE_H
#define ALIASESFILE_H

#include <QByteArray>
#include "core/table/fieldpool.h"
#include "core/textencoding.h"

#include <QCoreApplication>
#include <QMap>
#include <QSharedData>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <limits>
#include <vector>

// One alias line that the mail system takes. Its texts are kept as UTF-8
// bytes: a file of a million aliases is read without a string made for
// each, and the strings are made where they are shown.
struct AliasEntry
{
    // The key the mail system stores: quotes and backslashes resolved,
    // letter case folded ("Mixed Case": gives "mixed case").
    QByteArray key;
    // The members as the mail system stores them: its own spelling of the
    // text after the colon, with ", " between members, one blank between
    // words and none around "@", ".", "|" and the like ("| /bin/cmd" gives
    // "|/bin/cmd"). Quoted parts keep their quotes.
    QByteArray valueBytes;
    // The line the alias starts on (its continuation lines follow).
    int line = 0;
    // A later line with a name already taken: the mail system ignores it.
    bool duplicate = false;
    // Its members are plainly the parts of the value between ", ".
    bool plainMembers = false;

    // With the layout kept: the name as the file spells it (quotes and
    // backslashes resolved, letter case as written); the key when the file
    // spells it so.
    const QByteArray &spellingBytes() const { return layout && !layout->spelling.isEmpty() ? layout->spelling : key; }
    void setSpellingBytes(const QByteArray &spelling) { changeLayout()->spelling = spelling; }
    // With the layout kept, for an alias continued over several lines:
    // the line each of members() starts on.
    void setMemberLines(const QVector<int> &lines) { changeLayout()->memberLines = lines; }
    // The line members().at(i) starts on.
    int memberLine(int i) const
    {
        return layout && i < layout->memberLines.size() ? layout->memberLines.at(i) : line;
    }

    QString name() const;
    QString value() const;

    // The comma-separated parts of value as the mail system reads value
    // back, spelled as there. A member in double quotes keeps them (it may
    // hold a comma: "|/bin/cmd a,b"); a command (|...), a file (/...) or an
    // include (:include:...) is a member like any other. Empty parts are
    // left out: they name no one. Made on demand: comparing values compares
    // members.
    QStringList members() const;
    // The same members as UTF-8 bytes, each given to take in turn, without
    // a string made for any.
    void forEachMember(const std::function<void(const char *member, size_t size)> &take) const;

private:
    // What few aliases need, apart: a million entries take less memory.
    struct Layout : QSharedData
    {
        QByteArray spelling;
        QVector<int> memberLines;
    };
    Layout *changeLayout()
    {
        if (!layout)
            layout = new Layout;
        return layout.data();
    }
    QSharedDataPointer<Layout> layout;
};
Q_DECLARE_TYPEINFO(AliasEntry, Q_MOVABLE_TYPE);

// UTF-8 bytes as the text of a name or member: a byte-order mark at the
// start, which Qt's plain decoder may drop, is kept as the mail system keeps
// it.
QString aliasText(const char *utf8, size_t size);
inline QString aliasText(const QByteArray &utf8)
{
    return aliasText(utf8.constData(), size_t(utf8.size()));
}

// What the mail system skips but a reader of the file sees: a comment line
// or a run of blank lines.
struct AliasRemark
{
    int line = 0;       // the comment line, or the first blank line of the run
    bool blank = false;
    QString text;       // a comment's text after its "#"
    // The comment is not valid UTF-8: text holds each byte as the Latin-1
    // character of that number.
    bool notUtf8 = false;
};
Q_DECLARE_TYPEINFO(AliasRemark, Q_MOVABLE_TYPE);

// Something in the file that the mail system ignores, in part or whole.
struct AliasProblem
{
    enum Kind {
        // The line is ignored.
        NoColon,          // no colon outside quotes
        NoName,           // nothing before the colon
        NoValue,          // nothing after the colon
        CommaInName,      // a comma before the colon
        NonLocalName,     // "@" or "%" in the name outside quotes
        NotUtf8,          // bytes that are not UTF-8 (in the Utf8 charset)
        StrayContinuation,// starts with a blank but there is no alias to continue
        // The alias is stored, but not as its author can have meant.
        NulByte,          // the alias is cut at a NUL byte
        Duplicate,        // a name already taken (otherLine): ignored
        EmptyName,        // the name is "": no mail can reach it
        NoMembers         // nothing but commas and blanks after the colon
    };
    Kind kind = NoColon;
    int line = 0;
    // For a duplicate: the line of the alias the mail system keeps.
    int otherLine = 0;
    QString message;
};

// Reads an aliases file as Postfix's postalias (newaliases) reads it, with
// its reasons to ignore a line: comment lines (first non-blank "#") and
// blank lines are skipped wherever they are, also between an alias and its
// continuation lines; a line starting with a blank continues the alias
// above it; a line is an RFC 822 token list "name: members" where quotes,
// parentheses (comments), brackets and backslashes group and escape, and
// the first colon outside them ends the name; the members are stored in the
// mail system's own spelling; the first of two aliases with the same folded
// name counts.
class AliasesFile
{
    Q_DECLARE_TR_FUNCTIONS(AliasesFile)

public:
    // What the mail system makes of text that is not ASCII. Postfix with
    // SMTPUTF8 on (its default from compatibility level 1, so on every
    // Debian system) ignores a line that is not valid UTF-8 and folds names
    // by Unicode; with it off, it takes any bytes and folds only ASCII
    // letters.
    enum class Charset { Utf8, Bytes };

    // With Bytes, encoding decodes the text; none reads each byte as the
    // character of that number (Latin-1), so nothing is lost.
    explicit AliasesFile(Charset charset = Charset::Utf8, const TextEncoding &encoding = TextEncoding());

    // Reads the file at path; false (and errorString()) when it can't be
    // read. Problems in the text are no failure.
    bool read(const QString &path);
    void parse(const QByteArray &text);

    // What a read refuses: a file of more bytes, or of more aliases and
    // remarks (the rows of the table it becomes). None by default.
    void setLimits(qint64 bytes, int rows)
    {
        m_byteLimit = bytes;
        m_rowLimit = rows;
    }

    // Called after each piece of a read, so that a caller can take the
    // aliases read so far (all those before openLine()) while the rest is
    // read.
    void setPieceRead(const std::function<void()> &pieceRead) { m_pieceRead = pieceRead; }
    // The first line of an alias that further lines may still continue,
    // while a read goes on; 0 for none.
    int openLine() const { return m_openLine; }
    // The size of the file or text being read.
    qint64 sizeToRead() const { return m_sizeToRead; }
    // Lets go of the value of entry i, which its caller keeps in its own way.
    void forgetValue(int i) { m_entries[i].valueBytes = QByteArray(); }

    // Every alias line the mail system takes, in the file's order, later
    // duplicates included (marked).
    const QVector<AliasEntry> &entries() const { return m_entries; }
    const QVector<AliasProblem> &problems() const { return m_problems; }

    // Whether a read also keeps the file's layout: its comment lines and
    // runs of blank lines (remarks()), and each name as spelled. Off by
    // default, which costs nothing.
    void setKeepLayout(bool keep) { m_keepLayout = keep; }
    const QVector<AliasRemark> &remarks() const { return m_remarks; }
    QString errorString() const { return m_errorString; }

    // The alias the mail system finds for name (folded here), or null.
    const AliasEntry *find(const QString &name) const;
    // The alias the mail system stores under key, a name already folded
    // (UTF-8), or null.
    const AliasEntry *stored(const QByteArray &key) const;
    // What the mail system stores: folded name to value.
    QMap<QString, QString> map() const;
    // The key the mail system stores for name.
    QString foldedName(const QString &name) const;

private:
    class Parser;

    void clear();
    void reserve(size_t lines);

    Charset m_charset;
    TextEncoding m_encoding;
    QVector<AliasEntry> m_entries;
    QVector<AliasProblem> m_problems;
    QVector<AliasRemark> m_remarks;
    bool m_keepLayout = false;
    std::function<void()> m_pieceRead;
    int m_openLine = 0;
    qint64 m_sizeToRead = 0;
    qint64 m_byteLimit = std::numeric_limits<qint64>::max();
    int m_rowLimit = std::numeric_limits<int>::max();
    // Each key under a number, and by number the entry that holds it
    // first: a key is looked up with about one cache miss, however large
    // the file.
    FieldPool m_keys;
    std::vector<int> m_entryOfKey;
    QString m_errorString;
};

#endif // ALIASESFILE_H
