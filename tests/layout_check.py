#!/usr/bin/env python3
"""The shape of the code, checked: each module reached only through its door,
nothing included upward, no file descriptor above textio, no source file over
400 lines and no function over 50.

    layout_check.py SOURCE_FOLDER

Prints each place that breaks a rule and exits 1; exits 0 when none does.
"""
import os
import re
import sys

# The modules from the ground up: a module may include the doors of those
# below it, never of those above.
LEVELS = {"textio": 0, "bases": 1, "tally": 2, "areas": 3, "report": 4, "console": 5, "run": 6}
# The headers another module may include; textio keeps a header per job.
DOORS = {
    "bases": {"bases/bases.h"},
    "tally": {"tally/tally.h", "tally/totals.h"},
    "areas": {"areas/areas.h"},
    "report": {"report/report.h", "report/screen_lines.h", "report/coded_text.h"},
    "console": {"console/console.h"},
    "run": set(),
}
# The console keeps its terminal's own descriptor; the rest reads files
# through textio alone.
# Report and console see directories and totals, never where they came from.
SEES_TOTALS_ONLY = {"report", "console"}
# The console writes the lines the report makes too; that is the one way
# across at one level.
SIDEWAYS = {("console", "report/screen_lines.h")}
MOST_LINES = 400
MOST_FUNCTION_LINES = 50
DESCRIPTOR = re.compile(r"\bfileServices\.(open|read|close)\b|\.fd\b")
INCLUDE = re.compile(r'^\s*#include\s+"([^"]+)"')


def sources(root):
    for folder, _, names in sorted(os.walk(root)):
        for name in sorted(names):
            if name.endswith((".cpp", ".h")):
                yield os.path.join(folder, name)


def code_only(text):
    """The text with comments, strings and characters blanked, lines kept."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif text.startswith('R"', i):
            m = re.match(r'R"([^(]*)\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i) if m else -1
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append('""' + "\n" * text.count("\n", i, j))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def long_functions(text):
    """(first line, lines) of each function body longer than the most."""
    code = code_only(text)
    found, depth, opened = [], 0, []  # opened: (depth, line, is_function)
    line = 1
    for at, c in enumerate(code):
        if c == "\n":
            line += 1
        elif c == "{":
            before = code[max(0, at - 300):at]
            head = before[before.rfind(";") + 1:] if ";" in before else before
            head = head[head.rfind("}") + 1:]
            inside_function = any(f for _, _, f in opened)
            is_function = (not inside_function and ")" in head and
                           not re.search(r"\b(struct|class|enum|union|namespace)\b", head) and
                           not re.search(r"=\s*$", head.strip()))
            opened.append((depth, line, is_function))
            depth += 1
        elif c == "}":
            depth -= 1
            if opened:
                _, start, is_function = opened.pop()
                if is_function and line - start - 1 > MOST_FUNCTION_LINES:
                    found.append((start, line - start - 1))
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "src"
    faults = []
    for path in sources(root):
        where = os.path.relpath(path, root)
        module = where.split(os.sep)[0]
        with open(path, encoding="utf-8", errors="replace") as file:
            text = file.read()
        lines = text.count("\n")
        if lines > MOST_LINES:
            faults.append(f"{where}: {lines} lines, more than {MOST_LINES}")
        for start, length in long_functions(text):
            faults.append(f"{where}:{start}: a function of {length} lines, more than "
                          f"{MOST_FUNCTION_LINES}")
        for number, line in enumerate(text.splitlines(), 1):
            m = INCLUDE.match(line)
            if m:
                header = m.group(1)
                other = header.split("/")[0]
                if other == module or other == "textio" or other not in LEVELS:
                    continue
                if module not in LEVELS:
                    continue
                if (module, header) in SIDEWAYS:
                    continue
                if LEVELS[other] >= LEVELS[module]:
                    faults.append(f"{where}:{number}: includes {header}, of a module above or beside")
                elif header not in DOORS[other]:
                    faults.append(f"{where}:{number}: includes {header}, not {other}'s door")
                elif module in SEES_TOTALS_ONLY and header != "tally/totals.h":
                    faults.append(f"{where}:{number}: includes {header}; it sees directories and "
                                  "totals only")
            if module not in ("textio", "console") and DESCRIPTOR.search(code_only(line)):
                faults.append(f"{where}:{number}: a file descriptor above textio")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
