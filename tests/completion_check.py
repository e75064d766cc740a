#!/usr/bin/env python3
"""Runs an interactive bash on a pseudo-terminal with the completion file
loaded and asks readline, as a user pressing M-? would, what each command
line completes to: bash splits the words itself, "=" among its breaks.

    completion_check.py COMPLETION_FILE
"""
import os
import pty
import re
import select
import shutil
import sys
import tempfile
import time

PROMPT = b"@@> "

# The line typed, and the completions readline lists for it (sorted).
CASES = [
    ("zel_cnt --format=", "ansi ascii ctrl-a html json pcboard pipe"),
    ("zel_cnt --format=a", "ansi ascii"),
    ("zel_cnt --format ", "ansi ascii ctrl-a html json pcboard pipe"),
    ("zel_cnt --format p", "pcboard pipe"),
    ("zel_cnt --form=j", "json"),
    ("zel_cnt --li", "--listing="),
    ("zel_cnt --listing=", "auto base entries files-bbs folder pcboard"),
    ("zel_cnt --listing=b", "base"),
    ("zel_cnt a.cfg --listing f", "files-bbs folder"),
    ("zel_cnt --", "--areas= --check --dos-drive= --format= --help --listing= --version"),
    ("zel_cnt --do", "--dos-drive="),
    ("zel_cnt --dos-drive=C=dos", "dosemu/"),
    ("zel_cnt --dos-drive=c=", "dosemu/"),
    ("zel_cnt --dos-drive C=do", "dosemu/"),
    ("zel_cnt --ar", "--areas="),
    ("zel_cnt --areas=zel_", "zel_cnt.cfg zel_old.cfg"),
    ("zel_cnt --areas zel_", "zel_cnt.cfg zel_old.cfg"),
    ("zel_cnt --v", "--version"),
    ("zel_cnt zel_", "zel_cnt.cfg zel_old.cfg"),
    ("zel_cnt --format=ansi zel_cnt.cfg r", "report.bbs"),
    ("zel_cnt --format=ansi -- --o", "--odd.cfg"),
    # Where "=" is no word break, "--format=c" is one word.
    ("COMP_WORDBREAKS=${COMP_WORDBREAKS//=}; zel_cnt --format=c", "--format=ctrl-a"),
    ("zel_cnt --areas=zel_c", "--areas=zel_cnt.cfg"),
    ("COMP_WORDBREAKS=${COMP_WORDBREAKS//=}; zel_cnt --dos-drive=C=do", "--dos-drive=C=dosemu"),
]


def read_until_prompt(fd, line=b"", first=False, after=b"", deadline=10.0):
    """What the terminal shows until a new line, the prompt and `line`
    (`after` just before the prompt)."""
    out = b""
    end = time.time() + deadline
    while not out.endswith(after + PROMPT + line) or (b"\n" not in out and not first):
        if time.time() > end:
            raise TimeoutError(repr(out))
        ready, _, _ = select.select([fd], [], [], 0.1)
        if ready:
            out += os.read(fd, 4096)
    return out


def main():
    completion = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp()
    for name in ("zel_cnt.cfg", "zel_old.cfg", "report.bbs", "--odd.cfg"):
        open(os.path.join(work, name), "w").close()
    os.mkdir(os.path.join(work, "dosemu"))
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(work)
        os.environ.update(TERM="dumb", INPUTRC="/dev/null", PS1=PROMPT.decode())
        os.execvp("bash", ["bash", "--norc", "--noprofile", "-i"])
    setup = ("source '%s'; bind 'set completion-display-width 0'; "
             "bind 'set completion-query-items 0'; bind 'set page-completions off'\n" % completion)
    read_until_prompt(fd, first=True)
    os.write(fd, setup.encode())
    read_until_prompt(fd)
    failures = 0
    for line, expected in CASES:
        if line.startswith("COMP_WORDBREAKS"):
            setting, line = line.split("; ")
            os.write(fd, (setting + "\n").encode())
            read_until_prompt(fd)
        # M-? lists the completions and shows the prompt and the line again;
        # Ctrl-U then empties the line and Enter gives a new prompt.
        os.write(fd, line.encode() + b"\x1b?")
        try:
            shown = read_until_prompt(fd, line.encode()).decode(errors="replace")
            lines = [l.strip() for l in re.split(r"\r?\n", shown)]
            got = " ".join(sorted(l for l in lines[1:-1] if l))
        except TimeoutError:
            got = "(no list)"
        os.write(fd, b"\x15\r")
        read_until_prompt(fd, after=b"\n")
        if got != expected:
            print("'%s': got '%s', expected '%s'" % (line, got, expected))
            failures += 1
    os.write(fd, b"exit\n")
    os.waitpid(pid, 0)
    shutil.rmtree(work)
    if failures == 0:
        print("completion gives the options, their values and file names")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
