#ifndef OPENSMTPDMAILSYSTEM_H
#define OPENSMTPDMAILSYSTEM_H

#include "core/aliases/addresslistmailsystem.h"

// OpenSMTPD's aliases table: ASCII letters folded, the last of two equal
// names (makemap refuses such a file whole), names past ASCII refused when
// mail comes, a value of 2048 bytes or more deferred. It takes neither a
// phrase nor a comment beside an address, nor a file or include in quotes:
// an address is written bare and a path as it stands.
class OpenSmtpdMailSystem : public AsciiFoldingMailSystem
{
public:
    QString id() const override;
    QString displayName() const override;
    QString nameProblem(const QString &name) const override;
    bool firstOfEqualNamesCounts() const override { return false; }
    WrittenMember writtenMember(QStringView member) const override;
    // Below 2048 bytes of value, with room for the name.
    bool readsFileItself() const override { return false; }
    MapTools mapTools(const QString &path) const override;
    int lineLimit() const override { return 2000; }
};

#endif // OPENSMTPDMAILSYSTEM_H
