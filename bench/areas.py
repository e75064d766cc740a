"""The board's own list of areas, timed for bench/run: a Synchronet board of
2,000 directories in ctrl/file.ini (each section with the twenty-odd keys
SCFG writes), each with an SMB file base of 100 files, counted whole with
--areas=ctrl/file.ini against the same run from a written configuration
that names the same 2,000 bases as entry lines (--listing=base), by the
paths the list gives them (ctrl/../data/dirs/CODE.sid): both runs open the
same files by the same paths, and what differs is where the entries come
from. The same directories in Synchronet 3.19's binary ctrl/file.cnf are a
series of their own (--areas=ctrl/file.cnf)."""
import os
import struct

AREAS, FILES = 2000, 100

# The keys SCFG writes for each directory besides its names and path.
DIRECTORY_KEYS = [
    "ars=", "upload_ars=", "download_ars=", "operator_ars=", "exempt_ars=", "area_tag=", "vdir=",
    "vshortcut=", "data_dir=", "upload_sem=", "extensions=", "settings=0x8cd", "seq_dev=0",
    "sort=0", "max_age=0", "max_files=500", "upload_credit_pct=100", "download_credit_pct=90",
]


def smb_base(folder, code, area):
    records = []
    total = 0
    for number in range(1, FILES + 1):
        size = (area * 7919 + number * 104729) % 5000000
        name = f"FILE{number:04d}.ZIP".encode()
        records.append(struct.pack("<IHHIII", size, 0, 0x8000, 0, number, 0)
                       + name.ljust(65, b"\0") + bytes(43))
        total += size
    base = os.path.join(folder, "data", "dirs", code)
    with open(base + ".sid", "wb") as f:
        f.write(b"".join(records))
    with open(base + ".shd", "wb") as f:
        f.write(b"SMB\x1a" + struct.pack("<HHIIIIIHH", 0x0310, 32, FILES, FILES, 32, 0, 0, 0, 0x0008))
    return total


HEADERS = "Files of the board\r\n\r\n\r\n\r\n\r\n"


def write_configurations(folder):
    """The header lines alone, and the written configuration of the same areas."""
    entries = [f"ctrl/../data/dirs/d{area:04d}.sid".ljust(32) + f"Area {area}"
               for area in range(AREAS)]
    with open(os.path.join(folder, "headers.cfg"), "w", newline="") as f:
        f.write(HEADERS)
    with open(os.path.join(folder, "written.cfg"), "w", newline="") as f:
        f.write(HEADERS + "\r\n".join(entries) + "\r\n")


def write_file_cnf(folder):
    """The same directories in 3.19's ctrl/file.cnf: a 152-byte header, then
    each list's 16-bit count and fixed records; one library, then the
    directories (579 bytes each), then no text sections."""
    def text(value, room):
        return value.encode().ljust(room, b"\0")
    library = (text("Main Library", 41) + text("Main", 16) + bytes(41) + text("../files", 48)
               + bytes(9)).ljust(194, b"\xff")
    directories = [(struct.pack("<H", 0) + text(f"Area {area}", 41) + text(f"A{area}", 26)
                    + text(f"D{area:04d}", 9)).ljust(571, b"\0") + b"\xff" * 8
                   for area in range(AREAS)]
    lists = struct.pack("<7H", *([0] * 7)) + struct.pack("<H", 1) + library
    lists += struct.pack("<H", AREAS) + b"".join(directories) + struct.pack("<H", 0)
    with open(os.path.join(folder, "ctrl", "file.cnf"), "wb") as f:
        f.write(bytes(152) + lists)


def board(work):
    """The board, made once: its folder, files and bytes."""
    folder = os.path.join(work, f"sbbs-{AREAS}x{FILES}")
    totals = os.path.join(folder, "totals")
    if os.path.exists(totals):
        write_configurations(folder)
        write_file_cnf(folder)
        files, total = map(int, open(totals).read().split())
        return folder, files, total
    for sub in ("ctrl", os.path.join("data", "dirs")):
        os.makedirs(os.path.join(folder, sub), exist_ok=True)
    ini = ["[lib:Main]", "\tdescription=Main Library", "\tparent_path=../files", "\tcode_prefix="]
    total = 0
    for area in range(AREAS):
        code = f"d{area:04d}"
        ini += [f"[dir:Main:{code.upper()}]", f"\tdescription=Area {area}", f"\tname=A{area}",
                "\tpath="] + ["\t" + key for key in DIRECTORY_KEYS]
        total += smb_base(folder, code, area)
    with open(os.path.join(folder, "ctrl", "file.ini"), "w", newline="") as f:
        f.write("\r\n".join(ini) + "\r\n")
    write_configurations(folder)
    write_file_cnf(folder)
    with open(totals, "w") as f:
        f.write(f"{AREAS * FILES} {total}")
    return folder, AREAS * FILES, total


def bench_areas(work, repeat, build, series, print_series, check_report):
    folder, files, total = board(work)
    tool = os.path.join(build, "zel_cnt")
    written = "written configuration"
    runs = {
        written: ([tool, "--listing=base", "written.cfg", "written.bbs"], folder, (0,)),
        "--areas=ctrl/file.ini": ([tool, "--areas=ctrl/file.ini", "headers.cfg", "areas.bbs"],
                                  folder, (0,)),
        "--areas=ctrl/file.cnf": ([tool, "--areas=ctrl/file.cnf", "headers.cfg", "cnf.bbs"],
                                  folder, (0,)),
    }
    medians = series(runs, repeat)
    print_series(f"{AREAS} Synchronet areas of {FILES} files each, whole runs, median of {repeat}",
                 medians, written)
    ok = check_report(folder, files, total, "written.bbs")
    ok = check_report(folder, files, total, "cnf.bbs") and ok
    return check_report(folder, files, total, "areas.bbs") and ok
