// Interrupts on Windows: Ctrl-C, Ctrl-Break and closing the console window
// reach the console control handler, which runs in a thread of its own. It
// raises the flag the run looks at and cancels a read the run is held up in
// (a slow pipe), so that the run stops at once, as a signal makes it on POSIX.
#include <windows.h>

#include <atomic>

#include "textio/textio.h"

namespace zel {

namespace {

std::atomic<bool> interruptRequested{false};
HANDLE runThread = nullptr;

BOOL WINAPI noteInterrupt(DWORD event) {
    interruptRequested = true;
    if (runThread) CancelSynchronousIo(runThread);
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

void stopIfInterrupted() {
    if (interruptRequested) throw RunError{kExitInterrupt, FailurePoint::interrupt, ""};
}

}  // namespace zel
