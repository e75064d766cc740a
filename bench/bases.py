"""The file bases' part of the benchmark (bench/run --only bases).

Makes, under the work folder, 1,000 areas of each kind of record base, each of
2,000 files (Synchronet 3.19+ .sid with its .shd, Synchronet 3.18 .ixb with
its .dat, Mystic 1.12, Mystic 1.12 A49, WWIV, Renegade), and times, interleaved, `zel_cnt
--listing=base` over the 1,000 areas against the read floor reading the same
base files' bytes (for Synchronet 3.19, the .sid and the .shd whose header
marks it a file base), and each of the two with nothing to read (a configuration
of no areas, no file named): what a run costs however many bases it reads.
Beside the whole runs' ratio it gives a base's: each run less its run with
nothing, round by round. Then an ENiGMA database of 100 areas of 1,000 files: the
whole database named once, and the 100 areas each by its tag, against the
sqlite3 shell answering SELECT area_tag, COUNT(*), SUM(...) GROUP BY
area_tag on it. Both open it as a file no one writes (no -wal lies beside
it), so that neither makes a -shm. Last, the peak RSS of a Mystic base of
2,000 files and of one of 200,000.
"""
import os
import random
import re
import shutil
import sqlite3
import statistics
import struct
import subprocess

AREAS = 1000
FILES_PER_BASE = 2000
ENIGMA_AREAS, ENIGMA_FILES = 100, 1000


def pascal(text, room):
    return bytes([len(text)]) + text + b"\0" * (room - len(text))


def smb_record(number, size, name):
    record = struct.pack("<IHHIII", size & 0xFFFFFFFF, size >> 32, 0x8000, 0, number, 1798194671)
    return record + name.ljust(65, b"\0") + b"\0" * 43


def mystic_record(name, size):
    return (pascal(name, 70) + struct.pack("<II", size, 0x5D99542F) + pascal(b"Sysop", 30) +
            bytes([0]) + struct.pack("<IBIB", 0, 0, 0, 1))


def mystic_a49_record(name, size):
    """1.12 A49's 256 bytes: 64-bit size and times (Unix seconds), 32-bit flags."""
    return (pascal(name, 160) + struct.pack("<QQQQ", size, 1767225600, 1735689600, 1767312000) +
            pascal(b"Sysop", 30) + struct.pack("<IIQB", 0, 0, 0, 1) + b"\0" * 15)


def wwiv_record(name, size):
    return (name.ljust(13, b"\0") + b"A file".ljust(59, b"\0") + b"12/25/26\0" +
            b"SYSOP #1".ljust(37, b"\0") + b"01/01/24\0" + b"\0" + b"\0" * 6 +
            struct.pack("<HII", 0, 1798194671, size))


def renegade_record(name, size):
    return (pascal(name, 12) + pascal(b"A file", 50) + struct.pack("<HiiH", 0, 0, size, 1) +
            pascal(b"Sysop", 36) + struct.pack("<iiHB", 1798194671, -1, 0, 0))


def padded(i):
    return b"F%06d .ZIP" % i


def record_kinds():
    """Each kind: (the base's file name, its bytes, the files beside it), for
    2,000 files of known sizes; the sizes' sum."""
    random.seed(27)
    sizes = [random.randint(0, 10_000_000) for _ in range(FILES_PER_BASE)]
    names = [b"F%06d.ZIP" % i for i in range(FILES_PER_BASE)]
    smb = b"".join(smb_record(i + 1, s, n) for i, (s, n) in enumerate(zip(sizes, names)))
    shd = b"SMB\x1a" + struct.pack("<HHIIIIIHH", 0x0310, 32, FILES_PER_BASE, FILES_PER_BASE, 32,
                                   0, 0, 0, 0x0008)
    ixb = b"".join(n[:7].ljust(8, b" ") + b"ZIP" + (i * 118).to_bytes(3, "little") +
                   struct.pack("<II", 1798194671, 0) for i, n in enumerate(names))
    return {
        "synchronet-3.19": ("b.sid", smb, {"b.shd": shd}, sum(sizes)),
        "synchronet-3.18": ("b.ixb", ixb, {"b.dat": b"\3" * (118 * FILES_PER_BASE)}, 0),
        "mystic-1.12": ("b.dir", b"".join(mystic_record(n, s) for n, s in zip(names, sizes)), {},
                        sum(sizes)),
        # Alone in its folder: its length and records tell it, as on a board
        # they do before mystic.dat is looked at.
        "mystic-1.12a49": ("b.dir", b"".join(mystic_a49_record(n, s) for n, s in zip(names, sizes)),
                           {}, sum(sizes)),
        "wwiv-5": ("b.dir", struct.pack("<8s128xII", b"|MARKER|", 1798194671, FILES_PER_BASE) +
                   b"".join(wwiv_record(padded(i), s) for i, s in enumerate(sizes)), {}, sum(sizes)),
        "renegade-1.20": ("b.DIR", b"".join(renegade_record(padded(i), s)
                                            for i, s in enumerate(sizes)), {}, sum(sizes)),
    }


def write_config(folder, paths, name="bases.cfg"):
    lines = [b"Benchmark bases", b"", b"", b"", b""]
    lines += [p.encode().ljust(32) + b"An area" for p in paths]
    with open(os.path.join(folder, name), "wb") as f:
        f.write(b"\r\n".join(lines) + b"\r\n")


def make_record_bases(work):
    """The 100 areas of each kind: {kind: (folder, base paths, files, bytes)}."""
    made = {}
    for kind, (name, base, beside, total) in record_kinds().items():
        folder = os.path.join(work, f"bases-{kind}")
        paths = []
        if not os.path.exists(os.path.join(folder, "bases.cfg")):
            os.makedirs(folder, exist_ok=True)
            for area in range(AREAS):
                os.makedirs(os.path.join(folder, f"a{area:03d}"), exist_ok=True)
                for file, data in [(name, base)] + list(beside.items()):
                    with open(os.path.join(folder, f"a{area:03d}", file), "wb") as f:
                        f.write(data)
        paths = [f"a{area:03d}/{name}" for area in range(AREAS)]
        write_config(folder, paths)
        made[kind] = (folder, paths, AREAS * FILES_PER_BASE, AREAS * total)
    return made


def make_enigma(work):
    folder = os.path.join(work, "bases-enigma")
    path = os.path.join(folder, "file.sqlite3")
    if not os.path.exists(path):
        os.makedirs(folder, exist_ok=True)
        db = sqlite3.connect(path)
        db.executescript("""
            PRAGMA journal_mode = WAL;
            CREATE TABLE file (file_id INTEGER PRIMARY KEY, area_tag VARCHAR NOT NULL,
                file_sha256 VARCHAR NOT NULL, file_name, storage_tag VARCHAR NOT NULL,
                storage_tag_rel_path VARCHAR DEFAULT NULL, desc, desc_long,
                upload_timestamp DATETIME NOT NULL);
            CREATE INDEX file_by_area_tag_index ON file (area_tag);
            CREATE TABLE file_meta (file_id INTEGER NOT NULL, meta_name VARCHAR NOT NULL,
                meta_value VARCHAR NOT NULL, UNIQUE(file_id, meta_name, meta_value));""")
        random.seed(2027)
        files, meta = [], []
        for area in range(ENIGMA_AREAS):
            for i in range(ENIGMA_FILES):
                file_id = area * ENIGMA_FILES + i + 1
                files.append((file_id, f"area_{area:03d}", f"{file_id:064x}", f"file{i:05d}.zip",
                              f"st_{area:03d}", None, "A file", "", "2026-12-25T00:00:00"))
                meta += [(file_id, "byte_size", str(random.randint(0, 10_000_000))),
                         (file_id, "dl_count", "0"), (file_id, "file_sha1", f"{file_id:040x}")]
        db.executemany("INSERT INTO file VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)", files)
        db.executemany("INSERT INTO file_meta VALUES (?, ?, ?)", meta)
        db.commit()
        db.close()  # checkpointed: no -wal is left beside it
    write_config(folder, ["file.sqlite3"], "whole.cfg")
    write_config(folder, [f"file.sqlite3#area_{a:03d}" for a in range(ENIGMA_AREAS)], "tags.cfg")
    return folder


ENIGMA_QUERY = ("SELECT f.area_tag, COUNT(*), SUM(CAST(m.meta_value AS INTEGER)) FROM file f "
                "JOIN file_meta m ON m.file_id = f.file_id AND m.meta_name = 'byte_size' "
                "GROUP BY f.area_tag")


def peak_rss(zel_cnt, folder, config):
    result = subprocess.run(["/usr/bin/time", "-v", zel_cnt, "--listing=base", config, "r.bbs"],
                            cwd=folder, capture_output=True, text=True, stdin=subprocess.DEVNULL,
                            start_new_session=True)
    return int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", result.stderr).group(1))


def rss_bases(work):
    """A Mystic base of 2,000 files and one of 200,000, one area each."""
    folder = os.path.join(work, "bases-rss")
    os.makedirs(folder, exist_ok=True)
    record = mystic_record(b"F.ZIP", 1000)
    for name, count in (("small.dir", FILES_PER_BASE), ("large.dir", 100 * FILES_PER_BASE)):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(record * count)
        write_config(folder, [name], name + ".cfg")
    return folder


# The file beside a base whose bytes are the base's too, read by every count
# of it: Synchronet's .shd, whose header tells a file base from a message
# base. (3.18's .dat is only looked at: it holds no figure the count needs.)
FLOOR_READS_BESIDE = {"synchronet-3.19": ".shd"}

FLOOR, ZEL = "floor (read the base files)", "zel_cnt --listing=base"
FLOOR_NONE, ZEL_NONE = "floor, no file", "zel_cnt, no area"


def per_base(rounds):
    """Each round's cost of a base to zel_cnt over its cost to the floor: each
    run less the same program's run with nothing to read, which is what
    starting, reading the configuration, writing the report (and its fsync)
    cost a run however many bases it reads. The wall time's median and
    quartiles, the medians in microseconds a base, and the median of the same
    ratio in CPU time (user + system), steadier on a machine others share."""
    ratios, cpu, zel, floor = [], [], [], []
    for z, zn, f, fn in zip(rounds[ZEL], rounds[ZEL_NONE], rounds[FLOOR], rounds[FLOOR_NONE]):
        zel.append((z[0] - zn[0]) / AREAS * 1e6)
        floor.append((f[0] - fn[0]) / AREAS * 1e6)
        ratios.append(zel[-1] / floor[-1])
        cpu.append((z[1] + z[2] - zn[1] - zn[2]) / (f[1] + f[2] - fn[1] - fn[2]))
    quartiles = statistics.quantiles(ratios, n=4) if len(ratios) > 1 else [ratios[0]] * 3
    return (statistics.median(ratios), quartiles[0], quartiles[2], statistics.median(zel),
            statistics.median(floor), statistics.median(cpu))


def bench_bases(work, repeat, build, series, print_series, check_report):
    zel_cnt = os.path.join(build, "zel_cnt")
    floor = os.path.join(build, "zel_read_floor")
    ok = True
    for kind, (folder, paths, files, total) in make_record_bases(work).items():
        write_config(folder, [], "none.cfg")
        beside = FLOOR_READS_BESIDE.get(kind)
        floor_paths = [p for path in paths
                       for p in ([path, path[:-4] + beside] if beside else [path])]
        runs = {FLOOR: ([floor] + floor_paths, folder, (0,)),
                ZEL: ([zel_cnt, "--listing=base", "bases.cfg", "r.bbs"], folder, (0,)),
                FLOOR_NONE: ([floor], folder, (0,)),
                ZEL_NONE: ([zel_cnt, "--listing=base", "none.cfg", "n.bbs"], folder, (0,))}
        rounds = {}
        medians = series(runs, repeat, rounds)
        size = sum(os.path.getsize(os.path.join(folder, p)) for p in paths)
        print_series(f"{kind}: {AREAS} bases of {FILES_PER_BASE} files, {size / 1e6:.1f} MB, "
                     f"median of {repeat}", medians, FLOOR)
        ratio, low, high, zel_us, floor_us, cpu = per_base(rounds)
        print(f"a base of {FILES_PER_BASE} files, the run's fixed costs left out: zel_cnt "
              f"{zel_us:.1f} us, floor {floor_us:.1f} us; {ratio:.2f}x (quartiles {low:.2f} to "
              f"{high:.2f}; at most 1.10); in CPU time {cpu:.2f}x")
        ok = check_report(folder, files, total, "r.bbs") and ok
    folder = make_enigma(work)
    if not shutil.which("sqlite3"):
        print("\nENiGMA: no sqlite3 shell (apt-get install sqlite3) to time against")
        return ok
    immutable = "file:file.sqlite3?immutable=1"
    runs = {"sqlite3 shell, GROUP BY": (["sqlite3", "-readonly", immutable, ENIGMA_QUERY], folder,
                                        (0,)),
            "zel_cnt, the whole database": ([zel_cnt, "--listing=base", "whole.cfg", "r.bbs"],
                                            folder, (0,)),
            "zel_cnt, 100 areas by tag": ([zel_cnt, "--listing=base", "tags.cfg", "t.bbs"], folder,
                                          (0,))}
    rounds = {}
    medians = series(runs, repeat, rounds)
    print_series(f"ENiGMA: {ENIGMA_AREAS} areas of {ENIGMA_FILES} files, median of {repeat}",
                 medians, "sqlite3 shell, GROUP BY")
    ratios = [tags[0] / shell[0] for tags, shell in zip(rounds["zel_cnt, 100 areas by tag"],
                                                         rounds["sqlite3 shell, GROUP BY"])]
    quartiles = statistics.quantiles(ratios, n=4) if len(ratios) > 1 else [ratios[0]] * 3
    print(f"100 areas by tag / sqlite3 shell: round by round {statistics.median(ratios):.2f} "
          f"(quartiles {quartiles[0]:.2f} to {quartiles[2]:.2f}; at most 1.5)")
    answer = subprocess.run(["sqlite3", "-readonly", immutable,
                             "SELECT COUNT(*), SUM(CAST(meta_value AS INTEGER)) FROM file_meta "
                             "WHERE meta_name = 'byte_size'"], cwd=folder, capture_output=True,
                            text=True, check=True).stdout.split("|")
    ok = check_report(folder, int(answer[0]), int(answer[1]), "r.bbs") and ok
    ok = check_report(folder, int(answer[0]), int(answer[1]), "t.bbs") and ok
    folder = rss_bases(work)
    small, large = (peak_rss(zel_cnt, folder, f"{n}.dir.cfg") for n in ("small", "large"))
    print(f"\npeak RSS, --listing=base: a Mystic base of {FILES_PER_BASE} files {small} KiB, "
          f"of {100 * FILES_PER_BASE} files {large} KiB (+{large - small} KiB)")
    return ok
