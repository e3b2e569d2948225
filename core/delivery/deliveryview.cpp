/*
 * Loads aliases from a conversion or from disk, builds their graph, and tells where each alias
 * came from.
 */
#include "core/delivery/deliveryview.h"
#include "core/conversion.h"

#include <QDir>

void DeliveryView::readLines(const Conversion &conversion)
{
    this->conversion = &conversion;
    QByteArray text;
    const AliasDiff::Pieces pieces = conversion.linePieces();
    for (QByteArray piece = pieces(); !piece.isEmpty(); piece = pieces())
        text += piece;
    file.parse(text);
    // The graph sizes its caches from the entries when it is made, so each load needs a new one.
    aliasGraph.reset(new AliasGraph(file));
}

bool DeliveryView::readFile(const QString &path)
{
    this->path = path;
    const bool read = file.read(path);
    aliasGraph.reset(new AliasGraph(file));
    return read;
}

QString DeliveryView::origin(int alias) const
{
    const int line = file.entries().at(alias).line;
    // Lines count from 1, lineRow() from 0; the conversion must still exist here.
    if (conversion)
        return conversion->rowName(conversion->lineRow(line - 1));
    return QStringLiteral("%1, line %2").arg(QDir::toNativeSeparators(path)).arg(line);
}

int DeliveryView::csvLine(int alias) const
{
    return conversion ? conversion->lineRow(file.entries().at(alias).line - 1) + 1 : 0;
}
