#!/usr/bin/env python3
"""The mutation run: small slips of the game's rules, each applied alone to a
scratch copy of the tree, built there incrementally and tested with the suite.

A mutant that no test notices survives: the suite does not pin its rule. The
table of mutants is tools/mutate/mutants.txt (its head says how to write one).
Each worker has its own copy of the tree and its own build folder, shared by
all the mutants it runs, so a mutant costs the rebuild of what it changed.
The tree of the caller is never written to.
"""

import argparse
import concurrent.futures
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import threading
import time
from dataclasses import dataclass, field
from pathlib import Path

HERE = Path(__file__).resolve().parent
SOURCE = HERE.parent.parent
TABLE = HERE / "mutants.txt"
KEYS = ("file", "from", "to", "rule", "tests", "equivalent")
# The slow tests (tools, packaging, real windows, long soaks) run only for a
# mutant that the rest of the suite lets through.
SLOW = (r"^program\.(solve|install|course_tool_files|window_.*)$|^FaultEnormousCourseFile\.|^Soak\.")


@dataclass
class Mutant:
    ident: str
    line: int
    fields: dict = field(default_factory=dict)

    def __getattr__(self, name):
        try:
            return self.__dict__["fields"][name]
        except KeyError:
            raise AttributeError(name) from None


def read_table(path):
    """The mutants of the table: '== ID' starts one, 'key: value' lines follow."""
    mutants, current, seen = [], None, set()
    for number, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if raw.startswith("#") or not raw.strip():
            continue
        if raw.startswith("== "):
            ident = raw[3:].strip()
            if ident in seen:
                sys.exit(f"{path}:{number}: mutant {ident} is named twice")
            seen.add(ident)
            current = Mutant(ident, number)
            mutants.append(current)
            continue
        key, sep, value = raw.partition(": ")
        if current is None or not sep or key not in KEYS:
            sys.exit(f"{path}:{number}: expected '== ID' or one of {', '.join(KEYS)}: '{raw}'")
        if key in current.fields:
            sys.exit(f"{path}:{number}: {key} is given twice for {current.ident}")
        # In a text, a backslash and n stand for a line end, two backslashes for one.
        if key in ("from", "to"):
            value = "\\".join(part.replace("\\n", "\n") for part in value.split("\\\\"))
        current.fields[key] = value
    for m in mutants:
        for key in ("file", "from", "to", "rule"):
            if key not in m.fields:
                sys.exit(f"{path}:{m.line}: mutant {m.ident} has no {key}")
        if m.fields["from"] == m.fields["to"]:
            sys.exit(f"{path}:{m.line}: mutant {m.ident} changes nothing")
    return mutants


def apply(m, text):
    """The mutated text, or (None, why) when the mutant's text does not match once."""
    count = text.count(m.fields["from"])
    if count == 0:
        return None, "stale: its text is no longer in the file"
    if count > 1:
        return None, f"ambiguous: its text is {count} times in the file"
    return text.replace(m.fields["from"], m.fields["to"], 1), None


def check(mutants, root):
    problems = []
    for m in mutants:
        path = root / m.file
        if not path.is_file():
            problems.append((m, "stale: the file is gone"))
            continue
        _, why = apply(m, path.read_text(encoding="utf-8", errors="surrogateescape"))
        if why:
            problems.append((m, why))
    return problems


def tree_files(root):
    """The files of the tree as git knows them (tracked and new, not ignored)."""
    out = subprocess.run(
        ["git", "-C", str(root), "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
        check=True, capture_output=True).stdout
    return [f for f in out.decode().split("\0") if f and (root / f).is_file()]


def sync_tree(root, dest):
    """Copies the tree into dest, leaving files alone whose bytes are the same
    (so that a build folder kept from an earlier run stays up to date)."""
    wanted = set(tree_files(root))
    for rel in wanted:
        src, dst = root / rel, dest / rel
        data = src.read_bytes()
        if dst.is_file() and dst.read_bytes() == data:
            continue
        dst.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(src, dst)
    for dst in dest.rglob("*"):
        rel = dst.relative_to(dest).as_posix()
        if dst.is_file() and rel not in wanted:
            dst.unlink()


def cache_value(build, name):
    for line in (build / "CMakeCache.txt").read_text(errors="replace").splitlines():
        if line.startswith(name + ":"):
            return line.partition("=")[2]
    return None


def copy_build(given, dest, new_source):
    """A copy of a build folder of this tree, made for the copy at new_source:
    its text files name the new folders, and every file keeps its time, so the
    copy is up to date and only what a mutant changes is built again. (The
    objects keep the old folders in their debug data and in the tests' data
    folder, whose files are the same.)"""
    old_source = cache_value(given, "CMAKE_HOME_DIRECTORY")
    old_build = cache_value(given, "CMAKE_CACHEFILE_DIR")
    if not old_source or not old_build:
        raise RuntimeError(f"{given} is not a build folder")
    if Path(old_source).resolve() != SOURCE:
        raise RuntimeError(f"{given} is the build folder of {old_source}, not of {SOURCE}")
    shutil.copytree(given, dest, symlinks=True)
    swaps = [(old_build, str(dest)), (old_source, str(new_source))]
    for path in dest.rglob("*"):
        if not path.is_file() or path.is_symlink() or path.stat().st_size > 4 << 20:
            continue
        data = path.read_bytes()
        if b"\0" in data[:4096] or old_source.encode() not in data:
            continue
        text = data.decode("utf-8", errors="surrogateescape")
        for old, new in swaps:
            text = text.replace(old, new)
        st = path.stat()
        path.write_bytes(text.encode("utf-8", errors="surrogateescape"))
        os.utime(path, ns=(st.st_atime_ns, st.st_mtime_ns))


class Worker:
    def __init__(self, index, scratch, cores, log, exclude=None):
        self.exclude = exclude
        self.index = index
        self.dir = scratch / f"w{index}"
        self.src = self.dir / "src"
        self.build = self.dir / "build"
        self.cores = cores
        self.log = log
        self.baseline_seconds = None

    def run(self, args, timeout=None, env=None):
        """Runs a command in a process group of its own: when it runs past
        `timeout` the whole group is killed (a hung test's game and helpers
        too, not only ctest) and TimeoutExpired is raised."""
        with subprocess.Popen(args, cwd=self.dir, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                              env=env, errors="replace", start_new_session=True) as p:
            try:
                out, err = p.communicate(timeout=timeout)
            except subprocess.TimeoutExpired:
                try:
                    os.killpg(p.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                try:
                    p.communicate(timeout=10)
                except subprocess.TimeoutExpired:
                    pass  # (a process that left the group holds the pipes open)
                raise
            return subprocess.CompletedProcess(args, p.returncode, out, err)

    def prepare(self, from_build=None):
        self.src.mkdir(parents=True, exist_ok=True)
        sync_tree(SOURCE, self.src)
        if from_build and not (self.build / "CMakeCache.txt").exists():
            shutil.rmtree(self.build, ignore_errors=True)
            copy_build(from_build, self.build, self.src)
        if not (self.build / "CMakeCache.txt").exists():
            r = self.run(["cmake", "-S", str(self.src), "-B", str(self.build),
                          "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG",
                          "-DMAREVOL_BENCHMARKS=OFF", "-DMAREVOL_WERROR=OFF"])
            if r.returncode != 0:
                raise RuntimeError(f"worker {self.index}: cmake failed\n{r.stdout}\n{r.stderr}")

    def compile(self):
        r = self.run(["cmake", "--build", str(self.build), "-j", str(self.cores)])
        return r.returncode == 0, r.stdout[-4000:] + r.stderr[-4000:]

    def suite(self, tests, timeout):
        """Runs the fast part of the suite (or the mutant's own tests first),
        then, only if it passes, the rest."""
        seconds = 0.0
        phases = [["-R", tests], ["-E", tests]] if tests else [["-E", SLOW], ["-R", SLOW]]
        for phase in phases:
            passed, failed, took = self.ctest(phase, timeout)
            seconds += took
            if not passed:
                return passed, failed, seconds
        return True, [], seconds

    def ctest(self, select, timeout):
        env = dict(os.environ, SDL_AUDIODRIVER="dummy")
        args = ["ctest", "--test-dir", str(self.build), "-j", str(self.cores), "--stop-on-failure",
                "--output-on-failure", *select]
        if self.exclude:
            # ctest takes one -E: the phase's own exclusion joins it.
            if "-E" in args:
                i = args.index("-E")
                args[i + 1] = f"{args[i + 1]}|{self.exclude}"
            else:
                args += ["-E", self.exclude]
        start = time.monotonic()
        try:
            r = self.run(args, timeout=timeout, env=env)
        except subprocess.TimeoutExpired:
            return None, [], time.monotonic() - start
        # The list of failed tests (skipped ones are listed the same way).
        failed = [name for name, why in re.findall(r"^\s*\d+ - (\S+) \(([^)]*)\)", r.stdout, re.M)
                  if why != "Skipped"]
        if r.returncode != 0 and not failed:
            failed = re.findall(r"\*\*\*(?:Failed|Timeout|Exception)[^\n]*?\s(\S+)\s", r.stdout)
            if not failed:
                failed = ["(ctest: " + (r.stdout.strip().splitlines() or ["no output"])[-1] + ")"]
        return r.returncode == 0, failed, time.monotonic() - start

    def baseline(self, test=True):
        ok, out = self.compile()
        if not ok:
            raise RuntimeError(f"worker {self.index}: the unmutated tree does not build\n{out}")
        if not test:
            return
        passed, failed, seconds = self.suite(None, None)
        if not passed:
            raise RuntimeError(f"worker {self.index}: the unmutated suite fails: {', '.join(failed)}")
        self.baseline_seconds = seconds

    def mutant(self, m):
        path = self.src / m.file
        if not path.is_file():
            return {"outcome": "stale", "why": "the file is gone"}
        original = path.read_bytes()
        mutated, why = apply(m, original.decode("utf-8", errors="surrogateescape"))
        if mutated is None:
            return {"outcome": why.split(":")[0], "why": why}
        path.write_bytes(mutated.encode("utf-8", errors="surrogateescape"))
        try:
            ok, out = self.compile()
            if not ok:
                return {"outcome": "broken", "why": "the mutant does not build", "output": out}
            limit = max(120.0, 3.0 * (self.baseline_seconds or 120.0))
            passed, failed, seconds = self.suite(m.fields.get("tests"), limit)
            if passed is None:
                return {"outcome": "killed", "by": ["(the suite ran past its time)"], "seconds": seconds}
            if passed:
                return {"outcome": "survived", "seconds": seconds}
            return {"outcome": "killed", "by": failed[:3], "seconds": seconds}
        finally:
            # Written back, newer than the mutant's objects: the next build
            # compiles it again.
            path.write_bytes(original)


def main():
    p = argparse.ArgumentParser(description="Runs the mutants of tools/mutate/mutants.txt.")
    p.add_argument("ids", nargs="*", help="mutants to run (names or shell patterns); default all")
    p.add_argument("--list", action="store_true", help="list the mutants and their rules")
    p.add_argument("--check", action="store_true", help="only check that every mutant applies to the tree")
    p.add_argument("--sample", type=int, metavar="K", help="run K mutants chosen at random")
    p.add_argument("--seed", type=int, help="the seed of --sample (default: a new one, printed)")
    p.add_argument("--jobs", type=int, default=1, help="workers, each with its own copy and build folder")
    p.add_argument("--cores", type=int, default=2, help="build and test cores of each worker")
    p.add_argument("--scratch", default=os.environ.get("MAREVOL_MUTATE_DIR", "/tmp/marevol-mutate"),
                   help="where the copies and build folders are kept between runs")
    p.add_argument("--from-build", metavar="DIR",
                   help="start each new build folder as a copy of this build folder of the tree "
                        "(built already: saves the first full build)")
    p.add_argument("--no-baseline", action="store_true",
                   help="do not run the suite on the unmutated copy first (it has just passed on "
                        "the build of --from-build)")
    p.add_argument("--exclude", metavar="REGEX",
                   help="leave these tests out (to see which mutants only they catch)")
    p.add_argument("--table", default=str(TABLE))
    p.add_argument("--results", help="also write each outcome as a JSON line to this file")
    a = p.parse_args()

    mutants = read_table(Path(a.table))
    if a.ids:
        import fnmatch
        chosen = [m for m in mutants if any(fnmatch.fnmatchcase(m.ident, pat) for pat in a.ids)]
        unknown = [pat for pat in a.ids if not any(fnmatch.fnmatchcase(m.ident, pat) for m in mutants)]
        if unknown:
            sys.exit("no such mutant: " + ", ".join(unknown))
        mutants = chosen

    if a.list:
        for m in mutants:
            tag = "  (equivalent: " + m.fields["equivalent"] + ")" if "equivalent" in m.fields else ""
            print(f"{m.ident:32} {m.file:28} {m.rule}{tag}")
        print(f"{len(mutants)} mutants")
        return 0

    problems = check(mutants, SOURCE)
    for m, why in problems:
        print(f"{m.ident}: {m.file}: {why}: {m.fields['from']!r}")
    if a.check:
        print(f"{len(mutants)} mutants checked, {len(problems)} do not apply")
        return 1 if problems else 0

    equivalent = [m for m in mutants if "equivalent" in m.fields]
    runnable = [m for m in mutants if "equivalent" not in m.fields]
    if a.sample is not None:
        seed = a.seed if a.seed is not None else random.SystemRandom().randrange(1 << 31)
        print(f"mutation sample: {a.sample} of {len(runnable)} mutants, seed {seed} "
              f"(again: scripts/mutate.sh --sample {a.sample} --seed {seed})", flush=True)
        runnable = random.Random(seed).sample(runnable, min(a.sample, len(runnable)))
        equivalent = []
    stale = {m.ident for m, _ in problems}
    queue = [m for m in runnable if m.ident not in stale]
    scratch = Path(a.scratch)
    scratch.mkdir(parents=True, exist_ok=True)
    lock = threading.Lock()
    results = {}
    out = open(a.results, "a", encoding="utf-8") if a.results else None

    def report(m, r):
        with lock:
            results[m.ident] = r
            by = " by " + ", ".join(r["by"]) if r.get("by") else ""
            print(f"[{len(results)}/{len(queue)}] {m.ident}: {r['outcome']}{by}"
                  f"{' (' + r['why'] + ')' if r.get('why') else ''}", flush=True)
            if r["outcome"] == "broken":
                print(r.get("output", ""), flush=True)
            if out:
                out.write(json.dumps({"id": m.ident, "file": m.file, **r}) + "\n")
                out.flush()

    jobs = max(1, min(a.jobs, len(queue)))
    workers = [Worker(i, scratch, a.cores, report, a.exclude) for i in range(jobs)]
    pending = list(queue)

    def work(w):
        w.prepare(Path(a.from_build).resolve() if a.from_build else None)
        start = time.monotonic()
        w.baseline(not a.no_baseline)
        suite = f", suite {w.baseline_seconds:.0f} s" if w.baseline_seconds else ""
        print(f"worker {w.index}: built {'' if a.no_baseline else 'and tested '}the unmutated tree "
              f"({time.monotonic() - start:.0f} s{suite})", flush=True)
        while True:
            with lock:
                if not pending:
                    return
                m = pending.pop(0)
            report(m, w.mutant(m))

    start = time.monotonic()
    if queue:
        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            for f in [pool.submit(work, w) for w in workers]:
                f.result()

    survivors = [m for m in queue if results[m.ident]["outcome"] == "survived"]
    broken = [m for m in queue if results[m.ident]["outcome"] == "broken"]
    killed = [m for m in queue if results[m.ident]["outcome"] == "killed"]
    print(f"\n{len(queue)} mutants run in {time.monotonic() - start:.0f} s: {len(killed)} killed, "
          f"{len(survivors)} survived, {len(broken)} do not build, {len(problems)} do not apply; "
          f"{len(equivalent)} equivalent, not run")
    for m in survivors:
        print(f"  SURVIVED {m.ident} ({m.file}): {m.rule}")
    for m in broken:
        print(f"  DOES NOT BUILD {m.ident} ({m.file})")
    for m, why in problems:
        print(f"  DOES NOT APPLY {m.ident} ({m.file}): {why}")
    for m in equivalent:
        print(f"  equivalent {m.ident}: {m.fields['equivalent']}")
    return 1 if survivors or broken or problems else 0


if __name__ == "__main__":
    sys.exit(main())
