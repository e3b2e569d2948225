#include "core/aliases/eximmailsystem.h"

QString EximMailSystem::id() const
{
    return QStringLiteral("exim");
}

QString EximMailSystem::displayName() const
{
    return QStringLiteral("Exim");
}

QString EximMailSystem::nameProblem(const QString &name) const
{
    // Letters past ASCII keep their case: the name is found only as the
    // table spells it (or with other ASCII letters' case).
    const QString other = name.toLower() != name ? name.toLower() : name.toUpper();
    if (foldName(other) == foldName(name))
        return QString();
    return tr("Exim compares letters past ASCII with their case, so mail to \"%1\" does not reach it.").arg(other);
}

WrittenMember EximMailSystem::writtenMember(QStringView member) const
{
    if (isEximItem(member))
        return WrittenMember();
    return AsciiFoldingMailSystem::writtenMember(member);
}

MailSystem::MapTools EximMailSystem::mapTools(const QString &path) const
{
    Q_UNUSED(path);
    return MapTools();
}
