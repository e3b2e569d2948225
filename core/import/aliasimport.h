#ifndef ALIASIMPORT_H
#define ALIASIMPORT_H

#include "core/aliases/deliverytarget.h"
#include "core/table/table.h"
#include "core/textencoding.h"
#include "core/message.h"

#include <QByteArray>
#include <QHash>
#include <QCoreApplication>
#include <QSet>
#include <QString>
#include <QVector>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class AliasesFile;
class AliasFactoring;
class ConcurrentLoad;

// Turns an existing aliases file into a CSV table that gives the mail
// system the same map again: comment lines become "C" rows, runs of blank
// lines an empty row, aliases "A" rows, in the file's order. Problems in
// the file that the mail system lives with are warnings (it goes on as the
// mail system does: a rejected line is left out, a later duplicate is kept
// as a row, where it stays as harmless as it was). What a table can't carry
// fails the import, naming the line; so does a table that, converted
// again, would not give the mail system the same map, which is checked
// before anything is handed out.
//
//     AliasImport import;
//     if (import.read("/etc/aliases")) write(import.csv());
//     for (const Message &m : import.takeMessages()) ...
class AliasImport
{
    Q_DECLARE_TR_FUNCTIONS(AliasImport)

public:
    AliasImport();
    ~AliasImport();

    // Whether member lists that several aliases share become rules.
    void setFactor(bool on) { factor = on; }
    // The limits of what is read: a file larger than their bytes, or of
    // more aliases and comments than their rows, is not imported. By
    // default a table's bytes, and fewer rows than a table may have: an
    // import holds the file, its table and that table converted at once,
    // about 350 bytes an alias (600 a duplicate name with its warning),
    // so 4 Mi of them take 1.5 to 2.5 GB.
    void setLimits(const TableLimits &l) { limits = l; }
    // Hands the table's text to take in pieces as it is made, an empty
    // piece ending it, before the check that it gives the same map: the
    // caller may write them where nothing is in place until the check is
    // done (read() and import() say whether it passed). The text is not
    // kept then: csv() and rows() are empty.
    void setTablePieces(const std::function<void(const QByteArray &piece)> &take) { tablePieces = take; }
    // The encoding of the file: null, the default, for the UTF-8 that the
    // mail system reads. With another, names and members are decoded too,
    // and the table gives a file in UTF-8.
    void setEncoding(const TextEncoding &encoding);

    // Reads and imports the aliases file at path; false when it can't be
    // read or imported (the messages say why; no table then). Messages
    // call it name, or path when name is empty.
    bool read(const QString &path, const QString &name = QString());
    // The same for the text of an aliases file, which messages call name.
    bool import(const QByteArray &text, const QString &name);

    // The table as CSV text in UTF-8, one line a row.
    QByteArray csv() const { return csvText; }
    // The same table as rows of fields.
    TextTable rows() const;
    // With factoring: one line on what it found.
    QString factorSummary() const { return summary; }

    // The warnings and errors since the last call, oldest first.
    Messages takeMessages();
    // The same, handed to take one at a time as they are made: a large
    // file may give hundreds of thousands.
    void takeMessages(const std::function<void(const Message &)> &take);
    // Has an import hand the messages it made so far to take while it
    // waits for its table's conversion, so that a caller shows them
    // meanwhile; the later ones stay for takeMessages().
    void setMessagesTaken(const std::function<void(const Message &)> &take) { messagesTaken = take; }

private:
    static TableLimits importLimits()
    {
        TableLimits limits;
        limits.rows = 1 << 22;
        return limits;
    }

    // A message about a row, kept as UTF-8 until it is handed out: a large
    // file may give hundreds of thousands.
    struct RowMessage
    {
        Message::Kind kind;
        int line;
        QByteArray text;
    };
    // The rows made while the file is read.
    struct Building
    {
        bool started = false;
        int entry = 0;  // the next to take
        int remark = 0;
        int aliasRows = 0;
        int refused = 0;
        int handedOn = 0; // of the table's text kept, the bytes handed on
        QVector<int> changedComments;
        std::vector<RowMessage> messages;
        // By entry: the hash of a value the file let go of, or 0.
        std::vector<quint64> valueHashes;
        // Members, not plain ASCII, that a table carries and a conversion
        // writes as they stand.
        QSet<QByteArray> standing;
        // Targets of members read as several, and the field that alone
        // gives each (empty for none).
        QHash<DeliveryTarget, QString> separateFields;
        // The pieces of the table's text handed on last, whose room a
        // later piece takes again.
        std::array<QByteArray, 5> spares;
        int nextSpare = 0;
    };

    void start(const QString &name, qint64 size);
    bool import(AliasesFile &file);
    void addRows(AliasesFile &file, bool last);
    bool sameMapAgain(const AliasesFile &file);
    void passOn();
    void handOn(const QByteArray &piece);
    // Whether the table's text is kept whole as it is made: factoring
    // writes it anew, a caller taking pieces holds it.
    bool keptWhole() const { return !factor && !tablePieces; }
    Message message(Message::Kind kind, int line, const QString &text) const;
    void report(Message::Kind kind, int line, const QString &text) { messages.append(message(kind, line, text)); }
    void rowMessage(Message::Kind kind, int line, const QString &text);

    QString fileName;
    QByteArray csvText;
    QString summary;
    Messages messages;
    // The row messages of the last import, which go after the first
    // rowMessagesAt of messages.
    std::vector<RowMessage> rowMessages;
    int rowMessagesAt = 0;
    bool factor = false;
    TableLimits limits = importLimits();
    TextEncoding encoding;
    Building building;
    // The table's conversion, which reads the text while it is made, and
    // the factoring, which reads the rows while they are made.
    std::unique_ptr<ConcurrentLoad> load;
    std::unique_ptr<AliasFactoring> factoring;
    // The file read last. What an import read and converted is let go at
    // the next import or with the import itself, not at the end of each:
    // freeing a large file's entries and rows one by one takes about as
    // long as converting them, which a caller that ends at once (the
    // command line) leaves to the end of the process.
    std::unique_ptr<AliasesFile> fileRead;
    // Reads the file again, values and all, for the messages of a round
    // trip that differs.
    std::function<void(AliasesFile &)> readAgain;
    std::function<void(const QByteArray &)> tablePieces;
    std::function<void(const Message &)> messagesTaken;
};

#endif // ALIASIMPORT_H
