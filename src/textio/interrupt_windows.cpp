// Interrupts on Windows: Ctrl-C, Ctrl-Break and closing the console window
// reach the console control handler, which runs in a thread of its own. It
// raises the flag the run looks at and cancels a read the run is held up in
// (a slow pipe), so that the run stops at once, as a signal makes it on POSIX.
// The run looks at the flag just before each read that can wait; a cancel that
// comes between that look and the read finds nothing to cancel, and the read
// would wait for ever. So the cancel is made again every 50 ms until the run
// has seen the flag.
#include <windows.h>

#include <atomic>

#include "textio/interrupt.h"
#include "textio/run_error.h"

namespace zel {

namespace {

std::atomic<bool> interruptRequested{false};
std::atomic<bool> interruptSeen{false};
HANDLE runThread = nullptr;

BOOL WINAPI noteInterrupt(DWORD event) {
    interruptRequested = true;
    while (runThread && !interruptSeen) {
        CancelSynchronousIo(runThread);
        Sleep(50);
    }
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // Windows ends the process as soon as this returns: wait here while the
        // run removes its unfinished report and exits, which ends this thread too.
        Sleep(INFINITE);
    }
    return TRUE;
}

}  // namespace

void installInterruptHandlers() {
    if (!runThread) {
        runThread = OpenThread(THREAD_TERMINATE, FALSE, GetCurrentThreadId());
        SetConsoleCtrlHandler(noteInterrupt, TRUE);
    }
}

bool interruptRaised() { return interruptRequested; }

void stopIfInterrupted() {
    if (!interruptRequested) return;
    interruptSeen = true;
    throw RunError{kExitInterrupt, FailurePoint::interrupt, ""};
}

}  // namespace zel
