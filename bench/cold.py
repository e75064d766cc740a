"""The first read of the day, timed for bench/run --cold: every run preceded
by dropping the cache, so that the listings, bases and folders come from the
disk. As root the whole cache is dropped (sync, then 3 into
/proc/sys/vm/drop_caches); otherwise every file of the corpus is advised
POSIX_FADV_DONTNEED (zel_cold_floor --drop), which needs no root but leaves
a folder's inodes cached, so that the folder's figures then say little.

Three corpora, each in one interleaved series: many-small (20,000 listings
of 20 lines), large (100 listings of 4 MB) and one folder of 100,000 files
read with --listing=folder. In each round: zel_cnt as built (read-ahead on),
zel_cnt with ZEL_READ_AHEAD=0 (one file after another, as before the
read-ahead), the floor with 16 threads reading (or looking at) the same
files at once, and the floor with one thread (bench/cold_floor.c). Each
round's ratios to its own 16-thread floor give the median and quartiles.
The cold runs are never pinned to one processor, --pin or not: the
read-ahead's threads and the floor's are held to one processor there."""
import os
import statistics
import subprocess
import time

COLD_CORPORA = {"small": (20000, 20), "large-4mb": (100, 46000)}
FOLDER_FILES = 100000


def drop_caches(paths, folder):
    """The corpus out of the cache: all of it as root, else its files' pages."""
    if os.geteuid() == 0:
        os.sync()
        with open("/proc/sys/vm/drop_caches", "w") as f:
            f.write("3\n")
        return "drop_caches"
    if folder:
        subprocess.run([FLOOR, "--drop", "--folder", folder], check=True)
    else:
        subprocess.run([FLOOR, "--drop"] + paths, check=True)
    return "POSIX_FADV_DONTNEED"


def cold_run(argv, cwd, paths, folder, env=None):
    how = drop_caches(paths, folder)
    start = time.perf_counter()
    subprocess.run(argv, cwd=cwd, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                   start_new_session=True, env=env)
    return time.perf_counter() - start, how


def series(runs, paths, folder, repeat):
    """Each run once to warm up the programs, then `repeat` rounds, each run
    after a drop of the cache; every run's seconds, round by round."""
    for argv, cwd, env in runs.values():
        cold_run(argv, cwd, paths, folder, env)
    times = {name: [] for name in runs}
    how = ""
    for _ in range(repeat):
        for name, (argv, cwd, env) in runs.items():
            seconds, how = cold_run(argv, cwd, paths, folder, env)
            times[name].append(seconds)
    return times, how


def print_cold(title, times, how, base):
    print(f"\n{title} (cache dropped by {how} before each run)")
    print(f"| {'program':<34} | {'median s':>9} | {'x floor':>7} | {'round by round':>22} |")
    print(f"|{'-' * 36}|{'-' * 11}|{'-' * 9}|{'-' * 24}|")
    floor = statistics.median(times[base])
    for name, samples in times.items():
        ratios = [run / ground for run, ground in zip(samples, times[base])]
        low, _, high = statistics.quantiles(ratios, n=4) if len(ratios) > 1 else (0, 0, 0)
        print(f"| {name:<34} | {statistics.median(samples):9.3f} | "
              f"{statistics.median(samples) / floor:7.2f} | "
              f"{statistics.median(ratios):6.2f} ({low:.2f} to {high:.2f}) |")


def runs_of(zel, argv_tail, cwd, floor_tail, against):
    off = dict(os.environ, ZEL_READ_AHEAD="0")
    runs = {"zel_cnt": ([zel] + argv_tail, cwd, None)}
    if against:
        runs["zel_cnt [against]"] = ([against] + argv_tail, cwd, None)
    runs["zel_cnt ZEL_READ_AHEAD=0"] = ([zel] + argv_tail, cwd, off)
    runs["floor, 16 threads"] = ([FLOOR, "16"] + floor_tail, cwd, None)
    runs["floor, 1 thread"] = ([FLOOR, "1"] + floor_tail, cwd, None)
    return runs


def bench_cold(work, repeat, build, corpus_of, generated, check_report, against):
    global FLOOR
    FLOOR = os.path.join(build, "zel_cold_floor")
    zel = os.path.join(build, "zel_cnt")
    ok = True
    for name, (listings, lines) in COLD_CORPORA.items():
        folder, paths, files, total_bytes = corpus_of(work, name, listings, lines)
        size = sum(os.path.getsize(p) for p in paths)
        relative = [os.path.relpath(p, folder) for p in paths]
        runs = runs_of(zel, ["corpus.cfg", "report.bbs"], folder, relative, against)
        times, how = series(runs, paths, None, repeat)
        print_cold(f"cold {name}: {len(paths)} listings, {size / 1e6:.0f} MB, median of {repeat}",
                   times, how, "floor, 16 threads")
        ok = check_report(folder, files, total_bytes) and ok
    area = os.path.join(work, f"files-bbs-{FOLDER_FILES}")
    area_files, area_bytes, missing = generated(area, ["--files-bbs", area, str(FOLDER_FILES)])
    with open(os.path.join(area, "folder.cfg"), "wb") as f:
        f.write(b"Benchmark folder area\r\n\r\n\r\n\r\n\r\n" + b"area".ljust(32) +
                b"One large area\r\n")
    runs = runs_of(zel, ["--listing=folder", "folder.cfg", "report-folder.bbs"], area,
                   ["--folder", "area"], against)
    times, how = series(runs, [], os.path.join(area, "area"), repeat)
    print_cold(f"cold folder: one folder of {area_files} files, --listing=folder, "
               f"median of {repeat}", times, how, "floor, 16 threads")
    listing = os.path.getsize(os.path.join(area, "area", "FILES.BBS"))
    ok = check_report(area, area_files - missing + 1, area_bytes + listing,
                      "report-folder.bbs") and ok
    return ok
