#ifndef ALIASGRAPH_H
#define ALIASGRAPH_H

#include "core/aliases/aliasesfile.h"
#include "core/aliases/deliverytarget.h"

#include <QByteArray>
#include <QHash>
#include <QVector>

#include <functional>
#include <vector>

// One target of an alias's value as the graph keeps it: a DeliveryTarget
// whose text is UTF-8, read where it stands in a plain value.
struct GraphTarget
{
    enum Kind { Address = DeliveryTarget::Address, Command = DeliveryTarget::Command, File = DeliveryTarget::File,
                Include = DeliveryTarget::Include };
    Kind kind = Address;
    QByteArray text; // UTF-8; a command without its "|", an include's path
};
using GraphTargets = QVector<GraphTarget>;

// The targets of a value or of one line of an include file.
GraphTargets parseDeliveryTargets(const QByteArray &value);

// The aliases of a file as a graph to follow mail through: an alias by its
// name, its targets (read on first use), and, on request, the aliases that
// name a given name. It follows nothing itself: what the mail system makes
// of the targets is the expansion's to decide. The file must outlive it.
class AliasGraph
{
public:
    explicit AliasGraph(const AliasesFile &file) : file(file), parsed(size_t(file.entries().size()), false),
          targetsOf(file.entries().size()) { }

    // The alias stored under the folded name key, or -1.
    int find(const QByteArray &key) const;
    // A name as the mail system looks it up: letter case folded.
    QByteArray fold(const QByteArray &name) const;

    const AliasEntry &entry(int alias) const { return file.entries().at(alias); }
    const GraphTargets &targets(int alias) const;
    // The same targets, each given to take in turn and kept nowhere: a
    // plain value's are read where they stand (their texts valid during
    // the call only).
    void forEachTarget(int alias, const std::function<void(const GraphTarget &target)> &take) const;
    // Every alias the mail system takes (later duplicates left out).
    void forEachAlias(const std::function<void(int alias)> &take) const;

    // The aliases whose value names the local name key (folded) or the
    // address key (folded), or the include file key (":include:PATH").
    const QVector<int> &namers(const QByteArray &key) const;
    // The key namers() files a target under: a local name or address
    // folded, an include as ":include:PATH"; commands and files none.
    QByteArray reverseKey(const GraphTarget &target) const;

private:
    const AliasesFile &file;
    mutable std::vector<bool> parsed;
    mutable QVector<GraphTargets> targetsOf;
    mutable QHash<QByteArray, QVector<int>> namedBy;
    mutable bool reversed = false;
};

#endif // ALIASGRAPH_H
