#include "core/files/signalcleanup.h"

#ifdef Q_OS_LINUX

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

// A handful of writes at once at most: the window writes one file, a
// batch run one or two.
constexpr int slotCount = 8;
constexpr int nameSize = 256;

enum State { Free, Filling, Active };

struct Slot
{
    std::atomic<int> state{ Free };
    int folder = -1;
    char name[nameSize] = {};
};

Slot slots[slotCount];
const int handledSignals[] = { SIGINT, SIGTERM, SIGHUP };

// Only what is safe in a signal handler: unlinkat, signal, raise.
void removeAndEnd(int signal)
{
    for (Slot &slot : slots) {
        if (slot.state.load() == Active)
            ::unlinkat(slot.folder, slot.name, 0);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void installHandlers()
{
    for (const int signal : handledSignals) {
        struct sigaction current;
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL
            || (current.sa_flags & SA_SIGINFO))
            continue; // ignored, or someone else's to handle
        struct sigaction ours = {};
        ours.sa_handler = removeAndEnd;
        sigemptyset(&ours.sa_mask);
        for (const int other : handledSignals)
            sigaddset(&ours.sa_mask, other);
        ::sigaction(signal, &ours, nullptr);
    }
}

} // namespace

namespace SignalCleanup {

int add(int folder, const char *name)
{
    static std::once_flag installed;
    std::call_once(installed, installHandlers);
    if (std::strlen(name) >= size_t(nameSize))
        return -1;
    for (int i = 0; i < slotCount; ++i) {
        int expected = Free;
        if (slots[i].state.compare_exchange_strong(expected, Filling)) {
            slots[i].folder = folder;
            std::strcpy(slots[i].name, name);
            slots[i].state.store(Active);
            return i;
        }
    }
    return -1;
}

void remove(int slot)
{
    if (slot >= 0 && slot < slotCount)
        slots[slot].state.store(Free);
}

} // namespace SignalCleanup

#endif // Q_OS_LINUX
