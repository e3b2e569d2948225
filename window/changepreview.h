#ifndef CHANGEPREVIEW_H
#define CHANGEPREVIEW_H

#include "core/aliases/aliasdiff.h"
#include "core/message.h"

#include <QDateTime>
#include <QString>

class Conversion;

// What writing the loaded lines to an aliases file would change in it, as
// found at one moment: the window shows it after a load and asks before a
// write that would remove or change aliases. It holds as long as the file
// is the one compared with.
struct ChangePreview
{
    // Compares; runs where the conversion is not in use otherwise.
    static ChangePreview of(const Conversion &conversion, const QString &path);

    // Whether path is still the file compared with, unchanged since.
    bool holdsFor(const QString &path) const;
    // Whether a write would take aliases that the old file has.
    bool losesAliases() const { return changes.removed() > 0 || changes.changed() > 0; }
    bool isUnchanged() const;

    // The lines the log shows: the counts, or that the file is new, or why
    // nothing was compared; each name as a detail.
    Messages messages() const;
    // The question before a write that loses aliases.
    QString question() const;

    QString path;   // as the window names it
    QString target; // the file a write replaces, links followed
    QString refusal; // why a write would not be made there
    bool existed = false;
    qint64 size = -1;
    QDateTime modified;
    AliasDiff changes;
};

#endif // CHANGEPREVIEW_H
