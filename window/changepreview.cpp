#include "window/changepreview.h"
#include "core/conversion.h"
#include "core/files/safereplace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Body", text);
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

ChangePreview ChangePreview::of(const Conversion &conversion, const QString &path)
{
    ChangePreview preview;
    preview.path = path;
    SafeReplace replacement(path);
    preview.refusal = replacement.check();
    if (!preview.refusal.isEmpty())
        return preview;
    preview.target = replacement.target();
    // Taken before the comparison, so that a change during it shows.
    const QFileInfo old(preview.target);
    preview.existed = old.exists();
    preview.size = old.size();
    preview.modified = old.lastModified();
    if (preview.existed)
        preview.changes = conversion.changesTo(replacement);
    return preview;
}

bool ChangePreview::holdsFor(const QString &path) const
{
    if (path != this->path || !refusal.isEmpty())
        return false;
    SafeReplace replacement(path);
    if (!replacement.check().isEmpty() || replacement.target() != target)
        return false;
    const QFileInfo old(target);
    return old.exists() == existed && (!existed || (old.size() == size && old.lastModified() == modified));
}

bool ChangePreview::isUnchanged() const
{
    return changes.compared() && changes.added() == 0 && !losesAliases();
}

Messages ChangePreview::messages() const
{
    Messages messages;
    const QString file = native(path);
    if (!refusal.isEmpty()) {
        messages.append(Message{ Message::Warning, 0, tr("\"Make Aliases\" would not write %1: %2.").arg(file, refusal) });
    } else if (!existed) {
        messages.append(Message{ Message::Info, 0, tr("%1 does not exist yet; \"Make Aliases\" creates it.").arg(file) });
    } else if (!changes.compared()) {
        messages.append(Message{ Message::Info, 0, tr("What \"Make Aliases\" would change in %1 is not known: %2.")
                                                            .arg(file, changes.skipReason()) });
    } else if (isUnchanged()) {
        messages.append(Message{ Message::Info, 0, tr("\"Make Aliases\" would leave the aliases of %1 unchanged: %2")
                                                            .arg(file, changes.summary()) });
    } else {
        messages.append(Message{ Message::Info, 0, tr("\"Make Aliases\" would change %1: %2").arg(file, changes.summary()) });
        for (const QString &change : changes.details())
            messages.append(Message{ Message::Detail, 0, change });
    }
    return messages;
}

QString ChangePreview::question() const
{
    const auto count = [](int n) { return n == 1 ? tr("1 alias") : tr("%1 aliases").arg(n); };
    QStringList lines{ tr("\"Make Aliases\" would replace %1:").arg(native(target)) };
    if (changes.removed() > 0)
        lines.append(tr("    %1 removed").arg(count(changes.removed())));
    if (changes.changed() > 0)
        lines.append(tr("    %1 changed").arg(count(changes.changed())));
    if (changes.added() > 0)
        lines.append(tr("    %1 added").arg(count(changes.added())));
    lines.append(QString());
    lines.append(changes.removed() > 0 ? tr("Mail to a removed alias is no longer delivered. Write the file?")
                                       : tr("Write the file?"));
    return lines.join(QLatin1Char('\n'));
}
