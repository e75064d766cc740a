// The callback of a wait for a file, the same on every system.
#include "textio/interrupt.h"

#include <cerrno>

namespace zel {

namespace {

WaitCallback waitCallback = nullptr;
void* waitContext = nullptr;

}  // namespace

void callWhileWaitingForFile(WaitCallback callback, void* context) {
    waitCallback = callback;
    waitContext = callback ? context : nullptr;
}

void waitBrokenOff() {
    if (!waitCallback) return;
    int error = errno;  // the interrupted call's, which its caller looks at next
    waitCallback(waitContext);
    errno = error;
}

}  // namespace zel
