#ifndef CONVERSIONSUPPORT_H
#define CONVERSIONSUPPORT_H

#include "core/conversion.h"

#include <QBuffer>
#include <QByteArray>

// The lines below the header of the aliases file Quillet writes from the
// table text csv (UTF-8), each ended by a line break; empty when the table
// does not load.
inline QByteArray converted(QByteArray csv)
{
    QBuffer buffer(&csv);
    buffer.open(QIODevice::ReadOnly);
    Conversion conversion;
    conversion.setEncoding(TextEncoding::utf8());
    if (!conversion.load(&buffer, QStringLiteral("table.csv")))
        return QByteArray();
    return conversion.lines().join(QLatin1Char('\n')).toUtf8() + '\n';
}

#endif // CONVERSIONSUPPORT_H
