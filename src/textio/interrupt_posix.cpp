// Interrupts on a POSIX system: Ctrl-C (SIGINT) and SIGTERM.
#include <csignal>

#include "textio/textio.h"

namespace zel {

namespace {

volatile std::sig_atomic_t interruptRequested = 0;

extern "C" void noteInterrupt(int) { interruptRequested = 1; }

}  // namespace

void installInterruptHandlers() {
    struct sigaction action {};
    action.sa_handler = noteInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a read held up by a slow FIFO returns at once
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

void stopIfInterrupted() {
    if (interruptRequested) throw RunError{kExitInterrupt, FailurePoint::interrupt, ""};
}

}  // namespace zel
