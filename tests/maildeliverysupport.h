#ifndef MAILDELIVERYSUPPORT_H
#define MAILDELIVERYSUPPORT_H

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// What the private mail system instances of the tests share.
namespace MailDeliverySupport {

// The folder the mail systems' Debian packages are unpacked in, a folder
// each (scripts/setup.sh): $QUILLET_MAIL_SYSTEMS, else the one the build
// was told.
QString packagesFolder();
// The unpacked package's folder, or empty when it isn't there.
QString packageFolder(const QString &package);
// The folders an unpacked library package holds its libraries in
// (usr/lib/<architecture>).
QStringList libraryFolders(const QString &package);
// Why the unpacked packages can't run here (not root, a package or a tool
// missing, no namespaces), or empty when they can.
QString unavailable(const QString &system, const QStringList &packages, const QStringList &tools);

// An installed program, found in the system folders first.
QString program(const QString &name);
bool writeText(const QString &path, const QByteArray &text);

struct ProcessResult
{
    bool finished = false; // ended by itself within the time given
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QString error; // why it didn't finish
};
// Runs program to its end, killed after timeout milliseconds.
ProcessResult runProcess(const QString &program, const QStringList &args, int timeout, const QByteArray &input = QByteArray(),
                         const QProcessEnvironment &environment = QProcessEnvironment());

// name as the local part of an address: as it is when it is a dot-atom,
// else quoted.
QString localPart(const QString &name);

// A root folder to run programs in, cut off from the machine: each of
// programs copied into its bin/ (without set-id bits), every library they
// load (found in libraryFolders first) into its lib/, the loader where it
// is loaded from. Run them with LD_LIBRARY_PATH=/lib (privateRootEnvironment).
bool makePrivateRoot(const QString &root, const QStringList &programs, const QStringList &libraryFolders, QString *error);
QProcessEnvironment privateRootEnvironment();
// Runs a program of a private root in it, in a network namespace of its
// own (no network at all): unshare --net --root.
QStringList inPrivateRoot(const QString &root, const QStringList &command);

} // namespace MailDeliverySupport

#endif // MAILDELIVERYSUPPORT_H
