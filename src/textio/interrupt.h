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

// A wait for a file (opening or reading a FIFO, say) that a signal broke off
// is made again; before that, the one callback given here is called with its
// context. The console gives one while it draws on its own terminal, whose
// frame timer breaks such waits off, and sends its frame there: this is the
// one place textio calls up, and only into what was handed down to it. A null
// callback takes it back.
using WaitCallback = void (*)(void* context);
void callWhileWaitingForFile(WaitCallback callback, void* context);
// A wait was broken off: the callback, if there is one, errno kept as it was.
void waitBrokenOff();

enum class OnInterrupt {
    stopTheRun,  // the run's own file operations: an interrupt ends the run there
    carryOn,     // a file service's own step or a message: never throws
};

// Makes `call` (returning -1, or a negative count, with errno set on failure)
// until it is not broken off by a signal (EINTR), and returns what it gave
// last. For the run's own operations the flag is looked at before each try,
// and the wait's callback is called after each break.
template <typename Call>
auto retryWhileInterrupted(Call call, OnInterrupt onInterrupt = OnInterrupt::stopTheRun) {
    for (;;) {
        if (onInterrupt == OnInterrupt::stopTheRun) stopIfInterrupted();
        auto result = call();
        if (!(result < 0 && errno == EINTR)) return result;
        if (onInterrupt == OnInterrupt::stopTheRun) waitBrokenOff();
    }
}

}  // namespace zel
