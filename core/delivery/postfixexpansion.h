#ifndef POSTFIXEXPANSION_H
#define POSTFIXEXPANSION_H

#include "core/delivery/aliasgraph.h"
#include "core/delivery/finaltarget.h"
#include "core/delivery/localsite.h"

#include <QByteArray>
#include <QCoreApplication>
#include <string>
#include <unordered_map>
#include <QString>

// What Postfix's local delivery decides while it expands an alias, with
// its defaults. The walk below takes these and nothing else from it.
struct ExpansionRules
{
    // How deep a local name may be nested: the name mail is sent to is
    // looked up at firstLevel, each alias puts its members aliasLevels
    // deeper and each include file its lines includeLevels deeper; a local
    // name deeper than levelLimit bounces "alias database loop" (5.4.6),
    // loop or not. With the defaults a name 25 aliases down bounces, or 24
    // aliases and four include files nested in each other.
    int firstLevel = 3;
    int aliasLevels = 4;
    int includeLevels = 1;
    int levelLimit = 100;
    // How many aliases nested in each other reach a name that bounces.
    int aliasDepthLimit() const { return (levelLimit - firstLevel) / aliasLevels + 1; }
    // An include file's lines are read in pieces of at most this many
    // bytes, each piece a line of its own.
    int includeLineLimit = 2048;
    // With an "owner-NAME" alias, the local members of NAME (at any depth)
    // are sent on as new mail (owner_request_special).
    bool ownerRequests = true;
    // Commands and files named in an include file (allow_mail_to_commands,
    // allow_mail_to_files hold "alias, forward" only).
    bool commandsInIncludes = false;
    bool filesInIncludes = false;
};

// An include file as the delivery agent would take it: why it is refused,
// or its targets; and what in it the agent refuses or reads otherwise than
// its author may think.
struct IncludeFile
{
    QString refusal;         // "5.3.5 ...", empty when it is read
    bool unread = false;     // the site's files are not there to read
    GraphTargets targets;
    int commands = 0;        // refused unless the rules allow them
    int files = 0;
    int longLines = 0;       // lines past the line limit, cut
};

// Full expansion of an alias as Postfix's local(8) does it for one message:
// aliases within aliases, each local name expanded once at each level of
// nesting and each mailbox, command, file and forwarded address delivered
// once a message; an alias naming itself goes to the user's mailbox, a
// name at the nesting limit bounces, a name that is neither alias nor user
// bounces "unknown user", postmaster and mailer-daemon without an alias
// are discarded. Local names reached through an include file or below a
// list with an owner- alias are sent on as new mail: each such message is
// expanded afresh, and one sent to an address an earlier one in its chain
// was sent to bounces "mail forwarding loop". Nothing is run or written;
// include files are read (below the site's root when it has one).
class PostfixExpansion
{
    Q_DECLARE_TR_FUNCTIONS(PostfixExpansion)

public:
    PostfixExpansion(const AliasGraph &graph, const LocalSite &site, const ExpansionRules &rules = ExpansionRules())
        : graph(graph), site(site), rules(rules) { }

    // Every copy of mail sent to the local name key (folded) and where it
    // ends up. Messages sent on are followed up to a limit (a bounce then
    // says so).
    FinalTargets expand(const QByteArray &key) const;

    // The include file at path, read once.
    const IncludeFile &include(const QByteArray &path) const;

    // Whether the name is delivered to a mailbox here without an alias.
    bool isDiscarded(const QByteArray &key) const { return key == "postmaster" || key == "mailer-daemon"; }
    // Whether a local name is one the delivery agent refuses outright.
    static bool isBadName(const QByteArray &key) { return key.startsWith('-'); }
    // The local name a target addresses (folded, without a leading "\"),
    // or empty for a remote address, a command, a file or an include;
    // mailboxOnly tells whether a "\" kept it from its alias.
    QByteArray localName(const GraphTarget &target, bool *mailboxOnly = nullptr) const;
    // Whether the alias key has an owner- alias that makes its members new mail.
    bool hasOwner(const QByteArray &key) const;
    const ExpansionRules &expansionRules() const { return rules; }

private:
    class Walk;

    const AliasGraph &graph;
    const LocalSite &site;
    ExpansionRules rules;
    // By path; its targets stay where they are while others are added.
    mutable std::unordered_map<std::string, IncludeFile> includes;
};

#endif // POSTFIXEXPANSION_H
