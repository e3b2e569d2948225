/*
 * Gathers what a check finds into one JSON document. The constructor fills the root object with
 * the values of a run that got nowhere, and setCounts and setChanges replace them as the check
 * gets further, so a document can be made at whatever point it stops. Warnings and errors collect
 * in two arrays beside the root, which document() joins to a copy of it with the exit status.
 * addMessages has to run before setCounts, which records how many warnings are listed by then.
 */
#include "app/checkreport.h"
#include "core/aliases/mailsystem.h"

#include "core/conversion.h"

#include <QJsonDocument>

namespace {

QJsonValue lineValue(int csvLine)
{
    return csvLine > 0 ? QJsonValue(csvLine) : QJsonValue(QJsonValue::Null);
}

QJsonValue textOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// Changed leaves the switch for the last return, so each path gives a word, and with no default
// label a compiler can still warn about an enumerator that has no case.
const char *changeType(AliasDiff::Change::Type type)
{
    switch (type) {
    case AliasDiff::Change::Added:
        return "added";
    case AliasDiff::Change::Removed:
        return "removed";
    case AliasDiff::Change::Changed:
        break;
    }
    return "changed";
}

// The exit status in a word that scripts can compare with.
const char *exitMeaning(int status)
{
    switch (status) {
    case 0:
        return "clean";
    case 2:
        return "warnings";
    // Status 1 lands here, and so would a status added later without a case of its own.
    default:
        return "failed";
    }
}

} // namespace

// A null "summary" or "comparison" tells a script that the check ended before that step.
// "mailSystem" is absent until setCounts adds it.
CheckReport::CheckReport(const QString &table, const QString &output)
{
    root.insert(QStringLiteral("version"), formatVersion);
    root.insert(QStringLiteral("table"), table);
    root.insert(QStringLiteral("output"), output);
    root.insert(QStringLiteral("loaded"), false);
    root.insert(QStringLiteral("summary"), QJsonValue::Null);
    root.insert(QStringLiteral("comparison"), QJsonValue::Null);
}

void CheckReport::addMessages(const Messages &messages)
{
    for (const Message &message : messages) {
        if (message.kind == Message::Error) {
            errors.append(QJsonObject{ { QStringLiteral("csvLine"), lineValue(message.csvLine) },
                                       { QStringLiteral("text"), message.text } });
        } else if (message.kind == Message::Warning && message.check != QLatin1String("unlisted")) {
            // The count of those past the first hundred is in the summary.
            warnings.append(QJsonObject{
                    { QStringLiteral("kind"), message.check.isEmpty() ? QStringLiteral("other") : message.check },
                    { QStringLiteral("csvLine"), lineValue(message.csvLine) },
                    { QStringLiteral("alias"), textOrNull(message.alias) },
                    { QStringLiteral("text"), message.text } });
        }
    }
}

void CheckReport::addError(const QString &text)
{
    errors.append(QJsonObject{ { QStringLiteral("csvLine"), QJsonValue::Null }, { QStringLiteral("text"), text } });
}

void CheckReport::setCounts(const Conversion &conversion)
{
    // Replaces the false from the constructor; the caller gets here only after a load that
    // succeeded.
    root.insert(QStringLiteral("loaded"), true);
    root.insert(QStringLiteral("mailSystem"), conversion.mailSystem().id());
    root.insert(QStringLiteral("summary"),
                QJsonObject{ { QStringLiteral("aliases"), conversion.aliasCount() },
                             { QStringLiteral("comments"), conversion.commentCount() },
                             { QStringLiteral("rules"), conversion.ruleCount() },
                             { QStringLiteral("warnings"), conversion.warningCount() },
                             { QStringLiteral("warningsListed"), warnings.size() } });
}

void CheckReport::setChanges(const AliasDiff &diff)
{
    // Holds only the changes that listed() gives, while the totals below come from the diff's own
    // counters.
    QJsonArray list;
    for (const AliasDiff::Change &change : diff.listed()) {
        list.append(QJsonObject{ { QStringLiteral("change"), QLatin1String(changeType(change.type)) },
                                 { QStringLiteral("alias"), change.name },
                                 { QStringLiteral("oldMembers"), QJsonArray::fromStringList(change.oldMembers) },
                                 { QStringLiteral("newMembers"), QJsonArray::fromStringList(change.newMembers) } });
    }
    root.insert(QStringLiteral("comparison"),
                QJsonObject{ { QStringLiteral("compared"), diff.compared() },
                             { QStringLiteral("skipped"), textOrNull(diff.skipReason()) },
                             { QStringLiteral("oldAliases"), diff.oldCount() },
                             { QStringLiteral("added"), diff.added() },
                             { QStringLiteral("removed"), diff.removed() },
                             { QStringLiteral("changed"), diff.changed() },
                             { QStringLiteral("changes"), list } });
}

QByteArray CheckReport::document(int exitStatus) const
{
    // Works on a copy, so root keeps no exit status and the method can stay const.
    QJsonObject all = root;
    all.insert(QStringLiteral("warnings"), warnings);
    all.insert(QStringLiteral("errors"), errors);
    all.insert(QStringLiteral("exit"), QJsonObject{ { QStringLiteral("status"), exitStatus },
                                                    { QStringLiteral("meaning"), QLatin1String(exitMeaning(exitStatus)) } });
    return QJsonDocument(all).toJson(QJsonDocument::Indented);
}
