// Interrupts: Ctrl-C (SIGINT), SIGTERM, and on Windows the console's close.
// They only raise a flag; the run looks at it wherever it can stop, and ends
// as a RunError with status 255. A call that a signal breaks off (a read of a
// FIFO, a write to a pipe) is made again through retryWhileInterrupted.
#pragma once

#include <cerrno>

namespace zel {

void installInterruptHandlers();

// Throws the interrupt's RunError when the flag is up.
void stopIfInterrupted();

// Whether the flag is up, for a file service that waits and must give up
// with EINTR instead of throwing.
bool interruptRaised();

// Called when a wait for a file (opening or reading a FIFO, say) was broken
// off by a signal, before the call is made again: the console sends its frame
// there. It leaves errno as it was. Null when nothing is to be done.
extern void (*whileWaitingForFile)();

enum class OnInterrupt {
    stopTheRun,  // the run's own file operations: an interrupt ends the run there
    carryOn,     // a file service's own step or a message: never throws
};

// Makes `call` (returning -1, or a negative count, with errno set on failure)
// until it is not broken off by a signal (EINTR), and returns what it gave
// last. For the run's own operations the flag is looked at before each try,
// and the frame hook is called after each break.
template <typename Call>
auto retryWhileInterrupted(Call call, OnInterrupt onInterrupt = OnInterrupt::stopTheRun) {
    for (;;) {
        if (onInterrupt == OnInterrupt::stopTheRun) stopIfInterrupted();
        auto result = call();
        if (!(result < 0 && errno == EINTR)) return result;
        if (onInterrupt == OnInterrupt::stopTheRun && whileWaitingForFile) whileWaitingForFile();
    }
}

}  // namespace zel
