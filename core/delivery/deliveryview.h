#ifndef DELIVERYVIEW_H
#define DELIVERYVIEW_H

#include "core/aliases/aliasesfile.h"
#include "core/delivery/aliasgraph.h"

#include <QString>
#include <QVector>

#include <memory>

class Conversion;

// The aliases to follow mail through, as the mail system reads them: the
// lines a conversion made (before anything is written) or an aliases file,
// with where each alias came from for messages.
class DeliveryView
{
public:
    DeliveryView() = default;
    DeliveryView(const DeliveryView &) = delete;
    DeliveryView &operator=(const DeliveryView &) = delete;

    // The lines of the conversion's last load.
    void readLines(const Conversion &conversion);
    // The aliases file at path; false (and errorString()) when it can't be read.
    bool readFile(const QString &path);
    QString errorString() const { return file.errorString(); }

    const AliasesFile &aliases() const { return file; }
    const AliasGraph &graph() const { return *aliasGraph; }
    // For messages: "CSV line 12" (a workbook's "Row 12"), or "aliases, line 12".
    QString origin(int alias) const;
    // The table's line the alias was made from; 0 for a file.
    int csvLine(int alias) const;

private:
    AliasesFile file;
    std::unique_ptr<AliasGraph> aliasGraph;
    const Conversion *conversion = nullptr;
    QString path;
};

#endif // DELIVERYVIEW_H
