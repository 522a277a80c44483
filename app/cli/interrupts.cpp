// Noting SIGINT, SIGTERM and SIGHUP with a handler that only stores the
// signal's number, for the work on files to look at between two files.
#include "interrupts.h"

#include <QtGlobal>

#include <csignal>

#ifdef Q_OS_UNIX
#include <signal.h>
#endif

namespace dimvaro {
namespace {

volatile std::sig_atomic_t noted = 0;

#ifdef Q_OS_UNIX
extern "C" void note(int signal)
{
    if (noted == 0)
        noted = signal;
}
#endif

} // namespace

void noteInterrupts()
{
#ifdef Q_OS_UNIX
    struct sigaction action = {};
    action.sa_handler = note;
    sigemptyset(&action.sa_mask);
    // Reads and writes under way go on: the file in hand is finished.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
#endif
}

int interruptingSignal()
{
    return noted;
}

} // namespace dimvaro
