#ifndef SIGNALCLEANUP_H
#define SIGNALCLEANUP_H

#include <QtGlobal>

#ifdef Q_OS_LINUX

// Temporary files that must not outlive the process. Where a file system
// has no unnamed temporary files, a file is written under a name of its
// own beside the file it replaces; should SIGINT, SIGTERM or SIGHUP end
// the process meanwhile, that name is removed first. (Nothing can be done
// about SIGKILL.) Handlers are installed only for signals that would end
// the process anyway, and the signal then ends it as before.
//
//     const int slot = SignalCleanup::add(folder, "aliases.quillet-x1y2z3");
//     ...
//     SignalCleanup::remove(slot);
namespace SignalCleanup {

// Removes name in the folder handle should one of those signals come;
// answers a slot to give back, or -1 when all slots are taken.
int add(int folder, const char *name);
void remove(int slot);

} // namespace SignalCleanup

#endif // Q_OS_LINUX

#endif // SIGNALCLEANUP_H
