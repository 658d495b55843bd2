#!/usr/bin/env python3
"""Runs the same card work with two tarnex programs and compares everything they leave.

Not a test of the suite: a check for a change that must not change what users see, such as
moving code between files and layers. Each scenario runs in a fresh directory of its own,
once per program, with the same bay file (a call trace included), the same standard tree
(make-tree.py, beside this file), one directory of 4,000 small files (flattree.py), a 32 MiB
file for the raw transfer and the same commands, one after the other. Compared byte
for byte: every command's output and exit status, the card image after every command, the
bay's call trace and state file, and every host tree a command wrote (names, contents,
permissions and modification times).

  python3 tests/bench/compare_builds.py --before OLD/tarnex --after build/bin/tarnex
      [--make-tree tests/bench/make-tree.py] [--keep DIR]

Prints one line per scenario and step, and exits with 1 when anything differs. A call trace
that differs is shown and counted apart and does not make the exit status: a program may
ask the card for its bytes in other pieces and still leave everything else the same.
"""
import argparse
import filecmp
import hashlib
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

from flattree import make_flat_tree

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_MAKE_TREE = os.path.join(HERE, "make-tree.py")

BAY = """[services]
sockets = 1
trace = calls.log
[socket 0]
card = {card}
image = socket0.img
size = {size}
{extra}
drive = E
"""

FORMAT_SCRIPT = "#!/bin/sh\necho FORMAT \"$@\"\nexit 0\n"

# (name, card, size, extra bay lines, steps); a step is the argument list of one run, or
# (extra bay lines, argument list) for a run on a bay with other fault knobs.
SCENARIOS = [
    ("ffs2-tree", "flash", "32M", "erase_block = 64K", [
        ["/FF:0", "/Y"],
        ["/CC:0", "/CD:tree"],
        ["/CC:0", "/CD:tree"],
        ["/DD:0"],
        ["/CH:0"],
        ["/CF:0", "/CD:out"],
        ["/CF:0", "/CD:out", "/Y"],
    ]),
    ("ffs2-flat", "flash", "64M", "erase_block = 64K", [
        ["/FF:0", "/Y"],
        ["/CC:0", "/CD:flat"],
        ["/DD:0", "/CD:FLAT"],
        ["/CH:0"],
        ["/CF:0", "/CD:out"],
    ]),
    ("flash-raw-32M", "flash", "32M", "erase_block = 64K", [
        ["/WS:0", "/DF:card.bin", "/Y"],
        ["/RS:0", "/DF:back.bin", "/Y"],
        ["/ES:0", "/Y"],
    ]),
    ("flash-erase-and-raw", "flash", "4M", "erase_block = 64K", [
        ["/ES:0", "/Y"],
        ["/WS:0", "/DF:data.bin", "/Y"],
        ["/RS:0", "/DF:back.bin", "/Y"],
        ["/ES:0,3", "/Y"],
        ["/WS:0", "/DF:data.bin", "/A:0x1000", "/L:0x20000", "/Y"],
        ["/RS:0", "/DF:part.bin", "/A:0x800", "/L:0x3000", "/Y"],
    ]),
    ("flash-ftl", "flash", "4M", "erase_block = 64K", [
        ["/TL:0", "/FS:NONE", "/Y"],
        ["/TL:0,2", "/SE", "/Y"],
        ["/TL:E", "/Y"],
    ]),
    ("sram-erase-and-raw", "sram", "1M", "", [
        ["/ES:0", "/Y"],
        ["/WS:0", "/DF:data.bin", "/Y"],
        ["/RS:0", "/DF:back.bin", "/Y"],
        ["/ES:E", "/Y"],
    ]),
    ("silent-runs", "flash", "4M", "erase_block = 64K", [
        ["/E", "/FF:0"],
        ["/E", "/CC:0", "/CD:tree"],
        ["/E", "/CF:0", "/CD:out"],
        ["/E", "/ES:0"],
        ["/E", "/TL:0", "/FS:NONE"],
    ]),
    ("failures", "flash", "4M", "erase_block = 64K", [
        ["/FF:0", "/Y"],
        ("write_fails_at = 0x200000", ["/CC:0", "/CD:tree"]),
        ["/CH:0"],
        ["/CF:0", "/CD:missing/out"],
        ["/DD:0", "/CD:NOWHERE"],
        ("read_fails_at = 0x100000", ["/CF:0", "/CD:out"]),
        ("removed_after = 40", ["/CF:0", "/CD:out2"]),
        ("write_fails_at = 0x1000", ["/WS:0", "/DF:data.bin", "/Y"]),
        ("volume_busy = yes", ["/CC:0", "/CD:tree"]),
        ["/CH:1"],
        ["/DI:0"],
        ["/PS:0"],
        ["/PF:2"],
        ["/UM"],
        ["/FC:0"],
    ]),
]


def digest_tree(top, since_ns):
    """Every file and directory under top: relative path, kind, mode, time and content.

    A time at or after since_ns (a file the run left with the time of its writing, such as
    one cut short by a pulled card) is shown as "written now"."""
    rows = []
    for root, dirs, files in os.walk(top):
        dirs.sort()
        for name in sorted(dirs + files):
            path = os.path.join(root, name)
            st = os.lstat(path)
            rel = os.path.relpath(path, top)
            if os.path.isdir(path):
                rows.append((rel, "dir", oct(st.st_mode), ""))
            else:
                with open(path, "rb") as fh:
                    content = hashlib.sha256(fh.read()).hexdigest()
                when = "written now" if st.st_mtime_ns >= since_ns else str(st.st_mtime_ns)
                rows.append((rel, "file", oct(st.st_mode), "%s %s" % (when, content)))
    return rows


def write_bay(work, card, size, extra):
    with open(os.path.join(work, "bay.ini"), "w") as fh:
        fh.write(BAY.format(card=card, size=size, extra=extra))


def uses(steps, argument):
    return any(argument in (step[1] if isinstance(step, tuple) else step) for step in steps)


def run_scenario(program, work, inputs, scenario):
    name, card, size, extra, steps = scenario
    os.makedirs(work)
    write_bay(work, card, size, extra)
    shutil.copytree(inputs["tree"], os.path.join(work, "tree"), copy_function=shutil.copy2)
    if uses(steps, "/CD:flat"):
        shutil.copytree(inputs["flat"], os.path.join(work, "flat"), copy_function=shutil.copy2)
    if uses(steps, "/DF:card.bin"):
        shutil.copy2(inputs["card.bin"], os.path.join(work, "card.bin"))
    with open(os.path.join(work, "data.bin"), "wb") as fh:
        fh.write(bytes((i * 7 + 3) & 0xFF for i in range(300 * 1024)))
    script = os.path.join(work, "format.sh")
    with open(script, "w") as fh:
        fh.write(FORMAT_SCRIPT)
    os.chmod(script, 0o755)
    env = dict(os.environ, CARDBAY=os.path.join(work, "bay.ini"), COMSPEC=script,
               TARNEX_TEST_CLOCK="virtual", XDG_DATA_HOME=os.path.join(work, "data"))
    results = []
    for step in steps:
        args = step
        if isinstance(step, tuple):
            write_bay(work, card, size, extra + "\n" + step[0])
            args = step[1]
        done = subprocess.run([program] + args, cwd=work, env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        image = os.path.join(work, "socket0.img")
        with open(image, "rb") as fh:
            image_digest = hashlib.sha256(fh.read()).hexdigest()
        results.append((" ".join(args), done.returncode, done.stdout, done.stderr,
                        image_digest))
        if isinstance(step, tuple):
            write_bay(work, card, size, extra)
    return results


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--before", required=True)
    ap.add_argument("--after", required=True)
    ap.add_argument("--make-tree", default=DEFAULT_MAKE_TREE)
    ap.add_argument("--keep", help="leave the run directories here")
    a = ap.parse_args()

    since_ns = time.time_ns()
    top = a.keep or tempfile.mkdtemp(prefix="compare-builds-")
    os.makedirs(top, exist_ok=True)
    tree = os.path.join(top, "standard-tree")
    if not os.path.isdir(tree):
        subprocess.run([sys.executable, a.make_tree, tree], check=True, stdout=subprocess.DEVNULL)
    inputs = {"tree": tree, "flat": os.path.join(top, "flat-tree"),
              "card.bin": os.path.join(top, "card.bin")}
    if not os.path.isdir(inputs["flat"]):
        make_flat_tree(inputs["flat"], 4000)
    if not os.path.exists(inputs["card.bin"]):
        with open(inputs["card.bin"], "wb") as fh:
            fh.write(random.Random(5).randbytes(32 * 1024 * 1024))
    differences = 0
    trace_differences = 0
    steps_compared = 0
    for scenario in SCENARIOS:
        name = scenario[0]
        dirs = {}
        runs = {}
        for side, program in (("before", a.before), ("after", a.after)):
            dirs[side] = os.path.join(top, side, name)
            shutil.rmtree(dirs[side], ignore_errors=True)
            runs[side] = run_scenario(os.path.abspath(program), dirs[side], inputs, scenario)
        for before, after in zip(runs["before"], runs["after"]):
            steps_compared += 1
            same = before == after
            what = []
            if before[1] != after[1]:
                what.append("status %d/%d" % (before[1], after[1]))
            if before[2] != after[2]:
                what.append("stdout")
            if before[3] != after[3]:
                what.append("stderr")
            if before[4] != after[4]:
                what.append("card image")
            print("%-4s %-20s %-40s status %d, %d output bytes%s" % (
                "same" if same else "DIFF", name, before[0], before[1], len(before[2]),
                "" if same else ": " + ", ".join(what)))
            differences += 0 if same else 1
        for leftover in ("calls.log", "bay.ini.state"):
            one = os.path.join(dirs["before"], leftover)
            two = os.path.join(dirs["after"], leftover)
            if os.path.exists(one) or os.path.exists(two):
                same = (os.path.exists(one) and os.path.exists(two)
                        and filecmp.cmp(one, two, shallow=False))
                print("%-4s %-20s %s" % ("same" if same else "DIFF", name, leftover))
                if leftover == "calls.log":
                    trace_differences += 0 if same else 1
                else:
                    differences += 0 if same else 1
        for tree_name in ("out", "out2", "tree", "flat"):
            one = os.path.join(dirs["before"], tree_name)
            two = os.path.join(dirs["after"], tree_name)
            if os.path.isdir(one) or os.path.isdir(two):
                rows_one = digest_tree(one, since_ns) if os.path.isdir(one) else None
                rows_two = digest_tree(two, since_ns) if os.path.isdir(two) else None
                same = rows_one == rows_two
                count = len(rows_one or [])
                print("%-4s %-20s host tree %s (%d entries)" % (
                    "same" if same else "DIFF", name, tree_name, count))
                differences += 0 if same else 1
    print("%d steps compared, %d differences; %d call traces differ" % (
        steps_compared, differences, trace_differences))
    if not a.keep:
        shutil.rmtree(top, ignore_errors=True)
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
