/*
 * Follows mail for one name to its final targets. expand() starts a Walk with a queue of messages,
 * the first addressed to that name, and expands each message breadth first through the graph and
 * the include files. Names reached below an owner- alias or an include file are not delivered at
 * once but queued as new messages, each with a duplicate filter of its own. The level limit ends
 * loops within a message, the hops end loops between messages, and messageLimit bounds the total.
 */
#include "core/delivery/postfixexpansion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <deque>

namespace {

// How many messages sent on one expansion follows: a list whose members
// are sent on, each to lists sent on again, grows without bound otherwise.
const int messageLimit = 10000;

QString text(const QByteArray &utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

// Gives the folded name when the target is delivered here, and an empty one for commands, files,
// includes and addresses elsewhere; callers take empty to mean not local.
QByteArray PostfixExpansion::localName(const GraphTarget &target, bool *mailboxOnly) const
{
    if (mailboxOnly)
        *mailboxOnly = false;
    if (target.kind != GraphTarget::Address)
        return QByteArray();
    QByteArray name = target.text;
    // The last "@" counts: "a@b@localhost" is the local name "a@b". A name without any is local.
    const int at = name.lastIndexOf('@');
    if (at >= 0) {
        if (!site.isLocalDomain(name.mid(at + 1)))
            return QByteArray();
        name.truncate(at);
    }
    // "\ann" (as quoted "\\ann" stores it) reaches ann's mailbox, past her alias.
    if (name.startsWith('\\')) {
        name.remove(0, 1);
        if (mailboxOnly)
            *mailboxOnly = true;
    }
    return graph.fold(name);
}

bool PostfixExpansion::hasOwner(const QByteArray &key) const
{
    return rules.ownerRequests && graph.find("owner-" + key) >= 0;
}

const IncludeFile &PostfixExpansion::include(const QByteArray &path) const
{
    const std::string key = path.toStdString();
    const auto known = includes.find(key);
    if (known != includes.end())
        return known->second;
    // The entry is made before the file is looked at, so a refusal is remembered just as the
    // targets are.
    IncludeFile &file = includes[key];
    const QString name = text(path);
    // The second test also refuses absolute paths that don't begin with a slash, such as those
    // with a drive letter.
    if (!QDir::isAbsolutePath(name) || !name.startsWith(QLatin1Char('/'))) {
        file.refusal = QStringLiteral("5.3.5 :include:%1 uses a relative path").arg(name);
        return file;
    }
    // Neither refused nor read: the file has no targets and adds nothing to an expansion.
    if (!site.readsFiles) {
        file.unread = true;
        return file;
    }
    // With root "/srv/copy", "/etc/lists/x" is read from "/srv/copy/etc/lists/x", while messages
    // keep the path as the alias gives it.
    const QString local = site.root.isEmpty() ? name : QDir::cleanPath(site.root + name);
    const QFileInfo info(local);
    // A link to nothing doesn't exist but is a link, so it falls through to the next test and is
    // refused as no regular file.
    if (!info.exists() && !info.isSymLink()) {
        file.refusal = QStringLiteral("5.3.5 unable to lookup :include: file %1: No such file or directory").arg(name);
        return file;
    }
    if (!info.isFile()) {
        file.refusal = QStringLiteral("5.3.5 :include: file %1 is not a regular file").arg(name);
        return file;
    }
    if (info.permissions() & QFileDevice::WriteOther) {
        file.refusal = QStringLiteral("5.3.5 :include: file %1 is world writable").arg(name);
        return file;
    }
    QFile in(local);
    if (!in.open(QIODevice::ReadOnly)) {
        file.refusal = QStringLiteral("5.3.5 cannot open include file %1: %2").arg(name, in.errorString());
        return file;
    }
    const QByteArray all = in.readAll();
    // At least 1, or the loop over the pieces would never advance.
    const int limit = qMax(1, rules.includeLineLimit);
    for (int start = 0; start < all.size();) {
        const int end = all.indexOf('\n', start);
        // The newline counts towards the length. With a limit of 4, "abcdefg" and its newline make
        // 8 bytes, read as "abcd" and "efg" with the newline, and count as one long line.
        const int lineEnd = end < 0 ? all.size() : end + 1;
        // A longer line is read as pieces, each a line of its own.
        if (lineEnd - start > limit)
            ++file.longLines;
        for (int piece = start; piece < lineEnd; piece += limit) {
            const QByteArray line = all.mid(piece, qMin(limit, lineEnd - piece));
            if (line.startsWith('#'))
                continue;
            for (const GraphTarget &target : parseDeliveryTargets(line)) {
                file.commands += target.kind == GraphTarget::Command;
                file.files += target.kind == GraphTarget::File;
                file.targets.append(target);
            }
        }
        start = lineEnd;
    }
    return file;
}

// One expansion: the messages it sends, each walked level by level.
class PostfixExpansion::Walk
{
public:
    explicit Walk(const PostfixExpansion &expansion) : x(expansion) { }

    FinalTargets run(const QByteArray &key)
    {
        // Node -1 stands for no chain before this message.
        pending.push_back(Message{ key, -1, {} });
        int sent = 0;
        while (!pending.empty()) {
            Message message = std::move(pending.front());
            pending.pop_front();
            // Past the limit nothing is walked, so no new messages arise and the queue drains,
            // with one bounce for each message left.
            if (++sent > messageLimit) {
                add(FinalTarget::Bounce, QStringLiteral("more than %1 messages sent on; mail to %2 not followed")
                                                 .arg(messageLimit).arg(text(message.to)),
                    text(message.to), message.node);
                continue;
            }
            walk(message);
        }
        return std::move(found);
    }

private:
    struct Message
    {
        QByteArray to;           // the local name it is sent to
        int node;                // where in the chain it was sent from
        QVector<QByteArray> hops; // whom the messages before it were sent to
    };
    struct Item
    {
        const GraphTarget *target;
        int node;
        QByteArray expandedFrom; // the alias whose value names it
        bool sendOn;             // below an owner- list or an include
        bool included;           // named by an include file
        int level;               // how deep a name here is nested
    };
    struct Node
    {
        QString name;
        int parent;
    };

    void walk(const Message &message)
    {
        // If list has an owner- alias and names itself, the first message sends one back to list
        // with list among its hops, and that one ends here.
        if (message.hops.contains(message.to)) {
            add(FinalTarget::Bounce, QStringLiteral("5.4.6 mail forwarding loop for %1").arg(text(message.to)),
                text(message.to), message.node);
            return;
        }
        // Cleared for each message, so a mailbox reached by two messages is found twice, which is
        // what DeliveryChecks counts as copies.
        delivered.clear();
        sendOn.clear();
        const GraphTarget start{ GraphTarget::Address, message.to };
        // Each name is looked up once at each level: the order the targets
        // are taken in changes no result, only which chain shows.
        std::deque<Item> open{ Item{ &start, message.node, QByteArray(), false, false, x.rules.firstLevel } };
        // The level is part of the key: aliases that name each other come up again at deeper
        // levels until the level limit bounces them.
        QSet<QPair<int, QByteArray>> seen;
        while (!open.empty()) {
            const Item item = open.front();
            open.pop_front();
            take(item, seen, open);
        }
        QVector<QByteArray> hops = message.hops;
        hops.append(message.to);
        // Queued when the message is done; all of them get the same hops, now with this recipient
        // added.
        for (const auto &to : qAsConst(sendOn))
            pending.push_back(Message{ to.first, to.second, hops });
    }

    void take(const Item &item, QSet<QPair<int, QByteArray>> &seen, std::deque<Item> &next)
    {
        const GraphTarget &target = *item.target;
        const ExpansionRules &rules = x.rules;
        switch (target.kind) {
        case GraphTarget::Command:
            // Restricted targets bounce each time they are met; the duplicate filter applies to
            // the accepted ones.
            if (item.included && !rules.commandsInIncludes)
                add(FinalTarget::Bounce, QStringLiteral("5.7.1 mail to command is restricted: |%1").arg(text(target.text)),
                    text(target.text), item.node);
            else if (once("command " + target.text))
                add(FinalTarget::Command, text(target.text), text(target.text), item.node);
            return;
        case GraphTarget::File:
            if (item.included && !rules.filesInIncludes)
                add(FinalTarget::Bounce, QStringLiteral("5.7.1 mail to file is restricted: %1").arg(text(target.text)),
                    text(target.text), item.node);
            else if (once("file " + target.text))
                add(FinalTarget::File, text(target.text), text(target.text), item.node);
            return;
        case GraphTarget::Include: {
            const IncludeFile &file = x.include(target.text);
            if (!file.refusal.isEmpty()) {
                add(FinalTarget::Bounce, file.refusal, text(target.text), item.node);
                return;
            }
            const int node = addNode(QStringLiteral(":include:") + text(target.text), item.node);
            // Members keep expandedFrom, so an alias named in its own include file still counts as
            // naming itself. The items point into the remembered file, whose targets are not
            // changed after the first read.
            for (const GraphTarget &member : file.targets)
                next.push_back(Item{ &member, node, item.expandedFrom, true, true, item.level + rules.includeLevels });
            return;
        }
        case GraphTarget::Address:
            break;
        }
        bool mailboxOnly = false;
        const QByteArray name = x.localName(target, &mailboxOnly);
        if (name.isEmpty()) {
            if (once("indirect " + target.text.toLower()))
                add(FinalTarget::Address, text(target.text), text(target.text), item.node);
            return;
        }
        if (isBadName(name)) {
            add(FinalTarget::Bounce, QStringLiteral("5.1.3 bad recipient address syntax: %1").arg(text(name)),
                text(name), item.node);
            return;
        }
        const QPair<int, QByteArray> here(item.level, name);
        if (seen.contains(here))
            return;
        seen.insert(here);
        // Tested before the alias lookup, so that ann naming "ann, bob" reaches ann's mailbox
        // instead of expanding ann again.
        if (mailboxOnly || name == item.expandedFrom) {
            mailbox(name, item);
            return;
        }
        // If names start at level 1, each alias adds one and the limit is 3, names at levels 1 to
        // 3 are looked up and one at level 4 bounces.
        if (item.level > rules.levelLimit) {
            add(FinalTarget::Bounce, QStringLiteral("5.4.6 alias database loop for %1").arg(text(name)), text(name),
                item.node);
            return;
        }
        const int alias = x.graph.find(name);
        if (alias < 0) {
            mailbox(name, item);
            return;
        }
        // Once set, this holds for everything further down, even below aliases that have no owner-
        // alias themselves.
        const bool members = item.sendOn || x.hasOwner(name);
        const int node = addNode(text(name), item.node);
        for (const GraphTarget &member : x.graph.targets(alias))
            next.push_back(Item{ &member, node, name, members, false, item.level + rules.aliasLevels });
    }

    void mailbox(const QByteArray &name, const Item &item)
    {
        // Comes first because a name sent on is looked up afresh in its own message, which then
        // decides between mailbox, discarded and unknown.
        if (item.sendOn) {
            if (once("indirect " + name))
                sendOn.append(qMakePair(name, item.node));
        } else if (x.isDiscarded(name)) {
            // Asked before the users, so a discarded name needs no mailbox; with users unknown,
            // each other name passes as a mailbox.
            if (once("mailbox " + name))
                add(FinalTarget::Discarded, text(name), text(name), item.node);
        } else if (!x.site.usersKnown || x.site.isUser(name)) {
            if (once("mailbox " + name))
                add(FinalTarget::Mailbox, text(name), text(name), item.node);
        } else {
            add(FinalTarget::Bounce, QStringLiteral("5.1.1 unknown user: \"%1\"").arg(text(name)), text(name), item.node);
        }
    }

    // True the first time a key is seen in this message. The word before the name keeps a command,
    // a file and a mailbox of the same text apart.
    bool once(const QByteArray &key)
    {
        if (delivered.contains(key))
            return false;
        delivered.insert(key);
        return true;
    }

    int addNode(const QString &name, int parent)
    {
        // A parent is always added before its children, so the climb in via() goes to lower
        // numbers and ends at -1.
        nodes.append(Node{ name, parent });
        return nodes.size() - 1;
    }

    void add(FinalTarget::Kind kind, const QString &what, const QString &about, int node)
    {
        found.append(FinalTarget{ kind, what, about, via(node) });
    }

    // The chain to node; each node's chain is made once and shared.
    QStringList via(int node)
    {
        QVector<int> open;
        // Climbs until the start or a node whose chain is known, then builds downwards. For all,
        // staff, team as nodes 0, 1, 2 with node 0 known, open is 2, 1, and the loop below stores
        // "all>staff" and then "all>staff>team".
        while (node >= 0 && !vias.contains(node)) {
            open.append(node);
            node = nodes.at(node).parent;
        }
        QStringList chain = node >= 0 ? vias.value(node) : QStringList();
        for (int i = open.size() - 1; i >= 0; --i) {
            chain.append(nodes.at(open.at(i)).name);
            vias.insert(open.at(i), chain);
        }
        return chain;
    }

    const PostfixExpansion &x;
    std::deque<Message> pending;
    // delivered and sendOn belong to the message being walked; the nodes, their chains and the
    // targets found last for the whole expansion.
    QSet<QByteArray> delivered;
    QVector<QPair<QByteArray, int>> sendOn;
    QVector<Node> nodes;
    QHash<int, QStringList> vias;
    FinalTargets found;
};

FinalTargets PostfixExpansion::expand(const QByteArray &key) const
{
    // A new Walk for each call, so expansions share no filters or chains, just what the graph and
    // the include files remember.
    return Walk(*this).run(key);
}
