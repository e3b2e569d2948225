/*
 * Judges names and members for OpenSMTPD and leaves commands and plain addresses to
 * AsciiFoldingMailSystem. writtenMember() tells the kinds apart by how a member starts, then looks
 * for a single address within a phrase or before a comment. Its verdict says whether that address
 * replaces the member or the member will be misread.
 */
#include "core/aliases/opensmtpdmailsystem.h"

QString OpenSmtpdMailSystem::id() const
{
    return QStringLiteral("opensmtpd");
}

QString OpenSmtpdMailSystem::displayName() const
{
    return QStringLiteral("OpenSMTPD");
}

QString OpenSmtpdMailSystem::nameProblem(const QString &name) const
{
    if (!pastAscii(name))
        return QString();
    return tr("OpenSMTPD refuses names past ASCII when mail comes for them (\"Recipient address syntax "
              "error\"): mail to it bounces.");
}

WrittenMember OpenSmtpdMailSystem::writtenMember(QStringView member) const
{
    WrittenMember written;
    const bool path = member.startsWith(QLatin1Char('/')) || member.startsWith(QLatin1String(":include:"), Qt::CaseInsensitive);
    if (path) {
        // Quotes make it defer the alias; blanks are read as part of the path.
        if (member.contains(QLatin1Char(',')) || member.contains(QLatin1Char('"')))
            written.verdict = WrittenMember::Misread;
        return written;
    }
    if (member.startsWith(QLatin1Char('|')))
        return AsciiFoldingMailSystem::writtenMember(member);
    // "Name <address>" and "address (comment)": the address alone.
    QStringView address;
    const qsizetype open = member.lastIndexOf(QLatin1Char('<'));
    if (open >= 0 && member.endsWith(QLatin1Char('>')))
        address = member.mid(open + 1, member.size() - open - 2).trimmed();
    else if (member.endsWith(QLatin1Char(')')) && member.indexOf(QLatin1Char('(')) > 0)
        address = member.left(member.indexOf(QLatin1Char('('))).trimmed();
    // Also taken when the brackets hold nothing, as in "Ann <>": the member is then judged whole.
    if (address.isEmpty())
        return AsciiFoldingMailSystem::writtenMember(member);
    // The address found must need no rewriting itself and hold no blank; otherwise the member
    // counts as misread and no text is offered.
    const WrittenMember bare = AsciiFoldingMailSystem::writtenMember(address);
    if (bare.verdict != WrittenMember::AsIs || address.contains(QLatin1Char(' '))) {
        written.verdict = WrittenMember::Misread;
        return written;
    }
    written.verdict = WrittenMember::Rewritten;
    written.text = address.toString();
    return written;
}

MailSystem::MapTools OpenSmtpdMailSystem::mapTools(const QString &path) const
{
    // makemap builds FILE.db where the configuration reads a db: table;
    // its entries are not asked here.
    MapTools tools;
    // For /etc/aliases this is /etc/aliases.db; rebuild and query stay empty.
    tools.files.append(path + QLatin1String(".db"));
    return tools;
}
