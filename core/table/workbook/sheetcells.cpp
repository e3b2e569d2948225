/*
 * Turns cell positions into spreadsheet names, names into columns, and number texts into the form
 * shown.
 */
#include "core/table/workbook/sheetcells.h"

#include <QLocale>

#include <cmath>

QString cellName(int row, int column)
{
    QString letters;
    // Letters count from 1 and have no zero, hence c - 1: column 27 gives c = 28 and a B, then c =
    // 1 and an A, so "AB".
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(QLatin1Char('A').unicode() + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

int columnOfCellName(std::string_view name)
{
    int column = 0;
    size_t i = 0;
    for (; i < name.size() && i < 4; ++i) {
        const char c = name[i] >= 'a' && name[i] <= 'z' ? char(name[i] - 'a' + 'A') : name[i];
        if (c < 'A' || c > 'Z')
            break;
        column = column * 26 + (c - 'A' + 1);
    }
    return i == 0 ? -1 : column - 1;
}

QString shownNumber(const QString &value)
{
    bool ok = false;
    const double number = QLocale::c().toDouble(value.trimmed(), &ok);
    if (!ok || !std::isfinite(number))
        return value;
    // Below 1e15 a whole number fits qint64 exactly; 1e15 itself goes on and becomes "1e+15".
    if (number == std::trunc(number) && std::fabs(number) < 1e15)
        return QString::number(qint64(number));
    return QString::number(number, 'g', 15);
}
