#include "core/delivery/aliasgraph.h"
#include "core/aliases/deliverytargets.h"

#include <algorithm>

DeliveryTargetList parseDeliveryTargets(const QByteArray &value)
{
    DeliveryTargetList list;
    for (const QString &target : deliveryTargets(value)) {
        const int colon = target.indexOf(QLatin1Char(':'));
        const QStringView kind = QStringView(target).left(colon);
        DeliveryTarget made;
        if (kind == QLatin1String("command"))
            made.kind = DeliveryTarget::Command;
        else if (kind == QLatin1String("file"))
            made.kind = DeliveryTarget::File;
        else if (kind == QLatin1String("include"))
            made.kind = DeliveryTarget::Include;
        made.text = target.mid(colon + 1).toUtf8();
        list.append(made);
    }
    return list;
}

int AliasGraph::find(const QByteArray &key) const
{
    const AliasEntry *found = file.stored(key);
    return found ? int(found - file.entries().constData()) : -1;
}

QByteArray AliasGraph::fold(const QByteArray &name) const
{
    if (std::all_of(name.cbegin(), name.cend(), [](char c) { return uchar(c) < 0x80; }))
        return name.toLower();
    return file.foldedName(QString::fromUtf8(name)).toUtf8();
}

const DeliveryTargetList &AliasGraph::targets(int alias) const
{
    if (!parsed[size_t(alias)]) {
        targetsOf[alias] = parseDeliveryTargets(entry(alias).valueBytes);
        parsed[size_t(alias)] = true;
    }
    return targetsOf.at(alias);
}

void AliasGraph::forEachAlias(const std::function<void(int)> &take) const
{
    const QVector<AliasEntry> &entries = file.entries();
    for (int i = 0; i < entries.size(); ++i) {
        if (!entries.at(i).duplicate)
            take(i);
    }
}

QByteArray AliasGraph::reverseKey(const DeliveryTarget &target) const
{
    switch (target.kind) {
    case DeliveryTarget::Address: {
        QByteArray name = target.text;
        if (name.startsWith('\\'))
            name.remove(0, 1);
        return fold(name);
    }
    case DeliveryTarget::Include:
        return ":include:" + target.text;
    default:
        return QByteArray();
    }
}

const QVector<int> &AliasGraph::namers(const QByteArray &key) const
{
    if (!reversed) {
        forEachAlias([this](int alias) {
            for (const DeliveryTarget &target : targets(alias)) {
                const QByteArray key = reverseKey(target);
                if (key.isEmpty())
                    continue;
                QVector<int> &list = namedBy[key];
                if (list.isEmpty() || list.last() != alias)
                    list.append(alias);
            }
        });
        reversed = true;
    }
    static const QVector<int> none;
    const auto found = namedBy.constFind(key);
    return found == namedBy.constEnd() ? none : *found;
}
