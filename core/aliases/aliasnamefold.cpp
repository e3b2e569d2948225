/*
 * Folds a name by having ICU write straight into a QString's buffer, with Qt's own folding as the
 * fallback.
 */
#include "core/aliases/aliasnamefold.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

QString foldAliasName(const QString &name)
{
    // Full folding makes at most three code units of one.
    QString out(name.size() * 3, Qt::Uninitialized);
    // ICU does nothing when this already holds a failure on entry.
    UErrorCode error = U_ZERO_ERROR;
    const int32_t size = u_strFoldCase(reinterpret_cast<UChar *>(out.data()), int32_t(out.size()),
                                       reinterpret_cast<const UChar *>(name.constData()), int32_t(name.size()),
                                       U_FOLD_CASE_DEFAULT, &error);
    if (U_FAILURE(error))
        return name.toCaseFolded();
    // Drops the unused tail: "Straße" gets 18 units and keeps the 7 of "strasse".
    out.truncate(size);
    return out;
}
