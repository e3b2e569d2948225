#ifndef READINGCHOICE_H
#define READINGCHOICE_H

#include "core/textencoding.h"

#include <QChar>

class QComboBox;

// The window's choice of how tables are read: the field separator and the
// encoding of a table without a byte-order mark, each a list of the usual
// ones (plus any other the command line names). What the user picks is
// remembered for the next run; what the command line says is not.
class ReadingChoice
{
public:
    ReadingChoice(QComboBox *separators, QComboBox *encodings);

    QChar separator() const;
    // None for the locale's encoding.
    TextEncoding encoding() const;

    void setSeparator(QChar separator);
    void setEncoding(const TextEncoding &encoding);
    // As when the user picks it: remembered.
    void chooseSeparator(QChar separator);

    // How the window names a separator: ";" or "tab".
    static QString nameOf(QChar separator);

private:
    QComboBox *separators;
    QComboBox *encodings;
};

#endif // READINGCHOICE_H
