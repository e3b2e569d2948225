#ifndef CHECKREPORT_H
#define CHECKREPORT_H

#include "core/aliases/aliasdiff.h"
#include "core/message.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class Conversion;

// What "--check" found, as one JSON document for configuration management
// and CI: the table's counts, its warnings and errors, the changes a write
// would make and the exit status. The fields are described in quillet(1);
// "version" grows when one changes its meaning or goes away, not when one
// is added.
class CheckReport
{
public:
    static constexpr int formatVersion = 1;

    CheckReport(const QString &table, const QString &output);

    // The warnings and errors of a load, as they came.
    void addMessages(const Messages &messages);
    // Why a write would be refused, or another reason the check failed.
    void addError(const QString &text);
    // The counts of a successful load.
    void setCounts(const Conversion &conversion);
    // What a write would change in the output file.
    void setChanges(const AliasDiff &diff);

    // The document, ended by a line break.
    QByteArray document(int exitStatus) const;

private:
    QJsonObject root;
    QJsonArray warnings;
    QJsonArray errors;
};

#endif // CHECKREPORT_H
