#!/usr/bin/python3
"""The Windows console, as far as Wine can show it.

zel_cnt.exe runs under Wine on a pseudo-terminal, where Wine gives it a
console and passes what is written to it on to the terminal, escape sequences
as they are (Wine's console does not draw them into its own cells, so cells
and colours cannot be checked here; the console's tests on POSIX check the
same sequences cell by cell). Standard output goes to a file, so the console
must be found as CONOUT$, not through standard output. Checked: the banner,
the run's lines and the closing sequences reach the terminal, as UTF-16 turned
back into UTF-8 by Wine; nothing goes to standard output; and Ctrl-C in the
middle of a run reaches the console control handler and ends the run with
255, "^C" shown and the old report kept.

Usage: wine_console_check.py WINE-RUN ZEL_CNT.EXE SOURCE-FOLDER VERSION
"""
import os
import pty
import select
import shutil
import signal
import sys
import tempfile
import time

ROWS, COLUMNS = 25, 80


def run_on_terminal(command, folder, interrupt_when=None, timeout=120):
    """Runs the command on a pseudo-terminal; returns its status and what it
    drew there, as text."""
    shown = b""
    pid, master = pty.fork()
    if pid == 0:
        os.chdir(folder)
        os.system(f"stty rows {ROWS} cols {COLUMNS}")
        os.execvp("sh", ["sh", "-c", command])
    deadline = time.time() + timeout
    interrupted = False
    while True:
        if time.time() > deadline:
            os.kill(pid, signal.SIGKILL)  # a run that hangs fails the check
            break
        ready, _, _ = select.select([master], [], [], 0.2)
        if ready:
            try:
                data = os.read(master, 65536)
            except OSError:
                break
            if not data:
                break
            shown += data
        if interrupt_when and not interrupted and interrupt_when(shown.decode("utf-8", "replace")):
            time.sleep(1)  # well into the run's 200,000 directories
            os.write(master, b"\x03")
            interrupted = True
    _, status = os.waitpid(pid, 0)
    os.close(master)
    return os.waitstatus_to_exitcode(status), shown.decode("utf-8", "replace")


failures = []


def expect(condition, what):
    if not condition:
        failures.append(what)


def main():
    wine_run, tool, source, version = sys.argv[1:5]
    work = tempfile.mkdtemp()
    try:
        # A whole run on the example area, standard output to a file.
        out = os.path.join(work, "out")
        status, shown = run_on_terminal(
            f"exec '{wine_run}' '{tool}' examples/zel_cnt.cfg '{work}/r.bbs' > '{out}'", source)
        expect(status == 0, f"status {status}")
        # The console draws only the cells that change, and Wine's console
        # passes them on in pieces of its own: the texts are looked for whole
        # where they are drawn whole.
        for part in ["┌─", "« ZEL Online Services »", "ZEL_Count", version, "\x1b[13;25r",
                     "Processing:  examples/zel_cnt.cfg", "Utilities for DOS and OS/2",
                     "Documents and FAQs", "Total Files:", "\x1b[r"]:
            expect(part in shown, f"not drawn: {part!r}")
        expect(os.path.getsize(out) == 0, "standard output got the console's drawing")
        expect(open(f"{work}/r.bbs", "rb").read().startswith(b"@CLS@\r\n"), "no report")

        # Ctrl-C in the middle of a long run.
        with open(f"{work}/one.lst", "wb") as listing:
            listing.write(b"A.ZIP             1 01-01-94  a\r\n")
        with open(f"{work}/a.cfg", "wb") as config:
            config.write(b"1\r\n2\r\n3\r\n4\r\n5\r\n" + b"one.lst\r\n" * 200000)
        with open(f"{work}/r.bbs", "wb") as report:
            report.write(b"old bulletin")
        before = sorted(os.listdir(work))
        status, shown = run_on_terminal(f"exec '{wine_run}' '{tool}' a.cfg r.bbs", work,
                                        interrupt_when=lambda s: "Processing:  a.cfg" in s)
        expect(status == 255, f"interrupted run: status {status}")
        expect("^C" in shown, "no ^C shown")
        expect(open(f"{work}/r.bbs", "rb").read() == b"old bulletin", "the old report changed")
        expect(sorted(os.listdir(work)) == before, f"left behind: {sorted(os.listdir(work))}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print("FAILED:", failure)
    if not failures:
        print("the console is drawn on CONOUT$ and Ctrl-C ends the run with 255")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
