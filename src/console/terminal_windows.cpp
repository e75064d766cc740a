// The console's terminal on Windows: the console window (CONOUT$), whatever
// standard output is. A process without a console (the task scheduler, a
// service) has none, and the run goes on without. The console is asked
// itself, with GetConsoleMode: the C library would call NUL a terminal too.
//
// The screen model's escape sequences are drawn by the console once virtual
// terminal processing is on; the mode it had is put back when the run ends.
// Text reaches it as UTF-16, each code page 437 byte as its glyph, whatever
// code page the console is set to. TERM and the locale are POSIX's
// conventions, not the Windows console's: it is always the full console;
// NO_COLOR is honoured as anywhere.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "console/terminal.h"
#include "textio/windows_system.h"

namespace zel {

namespace {

HANDLE consoleOutput = INVALID_HANDLE_VALUE;
DWORD modeBefore = 0;

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// NO_COLOR set to anything but the empty string: the user wants no colours.
bool coloursRefused() {
    const char* noColour = std::getenv("NO_COLOR");
    return noColour != nullptr && *noColour != '\0';
}

// A frame is due 30 times a second, marked by a thread of its own. (A wait
// for a file is not broken off for a frame, as the timer's signal does on
// POSIX: the frame goes out when the wait ends.)
constexpr std::chrono::microseconds kFrameTime(1000000 / 30);
std::thread frameTimer;
std::mutex timerLock;
std::condition_variable timerStop;
bool timerStopping = false;

void startFrameTimer() {
    timerStopping = false;
    frameTimer = std::thread([] {
        std::unique_lock<std::mutex> lock(timerLock);
        while (!timerStop.wait_for(lock, kFrameTime, [] { return timerStopping; })) {
            consoleFrameDue.store(true, std::memory_order_relaxed);
        }
    });
}

void stopFrameTimer() {
    if (!frameTimer.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(timerLock);
        timerStopping = true;
    }
    timerStop.notify_one();
    frameTimer.join();
}

}  // namespace

bool openConsoleTerminal(ConsoleModel& console) {
    HANDLE output =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (output == INVALID_HANDLE_VALUE) return false;
    DWORD mode;
    CONSOLE_SCREEN_BUFFER_INFO screen;
    if (!GetConsoleMode(output, &mode) || !GetConsoleScreenBufferInfo(output, &screen) ||
        !SetConsoleMode(output,
                        mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
        // Not a console, or one too old to draw escape sequences: none.
        CloseHandle(output);
        return false;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(output), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        SetConsoleMode(output, mode);
        CloseHandle(output);
        return false;
    }
    consoleOutput = output;
    modeBefore = mode;
    // The visible window of the console's buffer is the screen drawn on.
    int rows = screen.srWindow.Bottom - screen.srWindow.Top + 1;
    int columns = screen.srWindow.Right - screen.srWindow.Left + 1;
    attachScreen(console, fd, rows, columns, true);
    console.ownsFd = true;
    console.plainText = false;
    console.colours = !coloursRefused();
    startFrameTimer();
    return console.present;
}

// The console window's size, asked at every frame: a resize of the window or
// of its buffer is drawn by the next one.
bool consoleTerminalResized(ConsoleModel& console, int& rows, int& columns) {
    CONSOLE_SCREEN_BUFFER_INFO screen;
    if (console.fd < 0 || handleOf(console.fd) != consoleOutput ||
        !GetConsoleScreenBufferInfo(consoleOutput, &screen)) {
        return false;
    }
    rows = screen.srWindow.Bottom - screen.srWindow.Top + 1;
    columns = screen.srWindow.Right - screen.srWindow.Left + 1;
    return true;
}

bool writeConsoleTerminal(ConsoleModel& console, const char* bytes, std::size_t size) {
    HANDLE handle = handleOf(console.fd);
    DWORD mode;
    if (GetConsoleMode(handle, &mode)) {
        std::wstring text = wideFromUtf8({bytes, size});
        const wchar_t* next = text.data();
        std::size_t left = text.size();
        while (left > 0) {
            DWORD wrote = 0;
            if (!WriteConsoleW(handle, next, static_cast<DWORD>(left), &wrote, nullptr)) {
                // Cancelled by the interrupt handler, which breaks off the run's
                // waits: the console is still there.
                if (GetLastError() == ERROR_OPERATION_ABORTED) continue;
                return false;
            }
            if (wrote == 0) return false;
            next += wrote;
            left -= wrote;
        }
        return true;
    }
    // A console attached to a file, as the tests capture it: the bytes as they are.
    while (size > 0) {
        DWORD wrote = 0;
        if (!WriteFile(handle, bytes, static_cast<DWORD>(size), &wrote, nullptr)) {
            if (GetLastError() == ERROR_OPERATION_ABORTED) continue;
            return false;
        }
        if (wrote == 0) return false;
        bytes += wrote;
        size -= wrote;
    }
    return true;
}

void closeConsoleTerminal(ConsoleModel& console) {
    if (console.ownsFd) stopFrameTimer();
    if (console.ownsFd && console.fd >= 0) {
        if (handleOf(console.fd) == consoleOutput) {
            SetConsoleMode(consoleOutput, modeBefore);
            consoleOutput = INVALID_HANDLE_VALUE;
        }
        _close(console.fd);
    }
    console.fd = -1;
    console.ownsFd = false;
}

}  // namespace zel
