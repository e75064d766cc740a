// Interrupts on a POSIX system: Ctrl-C (SIGINT) and SIGTERM.
#include <cerrno>
#include <csignal>
#include <ctime>

#include "textio/interrupt.h"
#include "textio/run_error.h"

namespace zel {

namespace {

volatile std::sig_atomic_t interruptRequested = 0;
volatile std::sig_atomic_t interruptSeen = 0;

// The run looks at the flag just before each call that can wait (opening or
// reading a FIFO). A signal that lands between that look and the call would
// leave the call waiting for ever, on a FIFO nobody writes to, say. So once
// interrupted, the run is knocked again every 50 ms until it has seen the flag:
// the next knock breaks the call off. Once seen, the knocks stop, so that they
// do not break off the clean-up.
timer_t knockTimer;
bool knockTimerMade = false;
constexpr long kKnockNanoseconds = 50L * 1000 * 1000;

extern "C" void noteInterrupt(int) {
    int savedErrno = errno;
    interruptRequested = 1;
    if (knockTimerMade && !interruptSeen) {
        itimerspec again{{0, kKnockNanoseconds}, {0, kKnockNanoseconds}};
        ::timer_settime(knockTimer, 0, &again, nullptr);
    }
    errno = savedErrno;
}

}  // namespace

void installInterruptHandlers() {
    struct sigaction action {};
    action.sa_handler = noteInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a read held up by a slow FIFO returns at once
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    // The knock comes as SIGINT, which only raises the flag again. Without the
    // timer an interrupt still works; only that narrow window stays open.
    // A run made again in the same process (a test, a fuzzer) makes it anew.
    if (knockTimerMade) ::timer_delete(knockTimer);
    sigevent knock{};
    knock.sigev_notify = SIGEV_SIGNAL;
    knock.sigev_signo = SIGINT;
    knockTimerMade = ::timer_create(CLOCK_MONOTONIC, &knock, &knockTimer) == 0;
}

bool interruptRaised() { return interruptRequested != 0; }

void stopIfInterrupted() {
    if (!interruptRequested) return;
    interruptSeen = 1;
    if (knockTimerMade) {
        itimerspec never{};
        ::timer_settime(knockTimer, 0, &never, nullptr);
    }
    throw RunError{kExitInterrupt, FailurePoint::interrupt, ""};
}

}  // namespace zel
