/*
 * Finds out what writing the loaded conversion to an aliases file would do, and puts the answer
 * into words. of() fills in a preview once and records the old file's existence, size and time
 * beside the differences. holdsFor() later checks those same facts against the disk, so a preview
 * can be used again only while they still match. messages() and question() read nothing but the
 * stored fields, so they describe the file as it was when of() ran.
 */
#include "window/changepreview.h"
#include "core/conversion.h"
#include "core/files/safereplace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// ChangePreview is not a QObject and has no tr() of its own, so the calls in its methods land
// here.
QString tr(const char *text)
{
    return QCoreApplication::translate("ChangePreview", text);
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
    // After a refusal the other fields keep their defaults, which is why messages() looks at
    // refusal first.
    if (!preview.refusal.isEmpty())
        return preview;
    preview.target = replacement.target();
    // Taken before the comparison, so that a change during it shows.
    const QFileInfo old(preview.target);
    preview.existed = old.exists();
    preview.size = old.size();
    preview.modified = old.lastModified();
    // Without an old file, changes stays as constructed; messages() therefore tests existed before
    // it asks whether anything was compared.
    if (preview.existed)
        preview.changes = conversion.changesTo(replacement);
    return preview;
}

bool ChangePreview::holdsFor(const QString &path) const
{
    if (path != this->path || !refusal.isEmpty())
        return false;
    // The target is worked out anew: a link that now leads to another file ends the preview, even
    // if that file has the same size and time.
    SafeReplace replacement(path);
    if (!replacement.check().isEmpty() || replacement.target() != target)
        return false;
    const QFileInfo old(target);
    // Equal size and time stand for equal content. A file that was missing and still is also
    // matches, with size and time left out.
    return old.exists() == existed && (!existed || (old.size() == size && old.lastModified() == modified));
}

bool ChangePreview::isUnchanged() const
{
    // A skipped comparison must not pass for "no change", so compared() is required as well as the
    // counts.
    return changes.compared() && changes.added() == 0 && !losesAliases();
}

Messages ChangePreview::messages() const
{
    Messages messages;
    const QString file = native(path);
    if (!refusal.isEmpty()) {
        // The two-argument arg() fills both places in one pass, so a "%2" within the file name is
        // left as it is.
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
    QStringList lines{ tr("\"Make Aliases\" would replace %1:").arg(native(target)) };
    // Each count a whole phrase: languages differ in how a number agrees.
    const auto count = [&lines](int n, const QString &one, const QString &many) {
        // A count of zero gives no line: 2 removed, 0 changed and 1 added list "2 aliases removed"
        // and "1 alias added".
        if (n > 0)
            lines.append(QStringLiteral("    ") + (n == 1 ? one : many.arg(n)));
    };
    count(changes.removed(), tr("1 alias removed"), tr("%1 aliases removed"));
    count(changes.changed(), tr("1 alias changed"), tr("%1 aliases changed"));
    count(changes.added(), tr("1 alias added"), tr("%1 aliases added"));
    lines.append(QString());
    lines.append(changes.removed() > 0 ? tr("Mail to a removed alias is no longer delivered. Write the file?")
                                       : tr("Write the file?"));
    return lines.join(QLatin1Char('\n'));
}
