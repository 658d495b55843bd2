#!/usr/bin/env python3
"""Cards changed by the FFS2 library's façade (the operations a mount makes), cut after
every write, read with tarnex.

A card formatted by `tarnex /FF` gets a small tree through the façade (ffs2_facade_ops);
then a script of changes (appends, writes inside the data and past its end, truncations,
renames in one directory and across directories, over an existing file, removals,
attributes and dates) runs on it, cut after its n-th write for every n. On every card a
cut leaves, `tarnex /CH` and `tarnex /CF` must end with status 0 and nothing on standard
error; /CH must count exactly the bytes /CF copies out; and the tree /CF copies out must be
the tree after the operations completed before the cut, or after the one under way (a
rename may also leave the source beside its target).
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

BAY = """[services]
level = 0x0210
sockets = 1

[socket 0]
card = flash
image = socket0.img
size = 256K
erase_block = 16K
drive = E
"""

SETUP = """mkdir /DOCS
mkdir /DOCS/OLD
mkdir /EMPTY
create /DOCS/A.TXT
write /DOCS/A.TXT 0 3000 1
write /DOCS/A.TXT 3000 2000 2
write /DOCS/A.TXT 5000 40000 3
create /B.BIN
write /B.BIN 0 700 4
create /DOCS/OLD/C.DAT
write /DOCS/OLD/C.DAT 0 100 5
create /NOTHING
"""

CHANGES = """write /DOCS/A.TXT 45000 1500 6
write /DOCS/A.TXT 2990 30 7
write /B.BIN 1000 200 8
truncate /DOCS/A.TXT 4000
truncate /NOTHING 300
rename /B.BIN /B2.BIN
rename /DOCS/OLD/C.DAT /C.DAT
rename /B2.BIN /DOCS/A.TXT
attributes /C.DAT 21
date /DOCS a21 6000
rename /DOCS/OLD /EMPTY/OLDER
rmdir /EMPTY/OLDER
remove /NOTHING
create /NEW.TXT
write /NEW.TXT 0 20000 9
"""
FILES_OCCUPY = re.compile(r"^Files occupy +: (\d+) Bytes$")


class Run:
    def __init__(self, tarnex, tool, work):
        self.tarnex, self.tool, self.work = tarnex, tool, work
        self.image = os.path.join(work, "socket0.img")

    def tarnex_run(self, args):
        env = dict(os.environ, CARDBAY=os.path.join(self.work, "bay.ini"),
                   XDG_DATA_HOME=os.path.join(self.work, "data"), TMPDIR=self.work,
                   TARNEX_TEST_CLOCK="virtual")
        proc = subprocess.run([self.tarnex] + args, cwd=self.work, env=env,
                              capture_output=True, stdin=subprocess.DEVNULL, timeout=60)
        return (proc.returncode, proc.stdout.decode("latin-1").replace("\r\n", "\n"),
                proc.stderr.decode("latin-1"))

    def ops(self, script, writes=-1):
        proc = subprocess.run([self.tool, self.image, str(writes)], input=script.encode(),
                              capture_output=True, timeout=60)
        if proc.returncode not in (0, 3) or proc.stderr:
            raise AssertionError("ffs2_facade_ops: status %d\n%s" % (proc.returncode,
                                                                    proc.stderr.decode()))
        lines = proc.stdout.decode().splitlines()
        done = sum(1 for line in lines if line.startswith("done "))
        made = int(lines[-1].split()[1])
        return proc.returncode, done, made

    def read_back(self):
        """(the tree /CF copies out as {path: bytes or None for a directory}, the bytes
        /CH counts), or raises when either run fails."""
        status, out, err = self.tarnex_run(["/CH:0"])
        if status != 0 or err:
            raise AssertionError("/CH: status %d\n%s%s" % (status, out, err))
        counted = [int(m.group(1)) for m in map(FILES_OCCUPY.match, out.splitlines()) if m]
        if len(counted) != 1:
            raise AssertionError("/CH prints no statistics:\n" + out)
        target = os.path.join(self.work, "out")
        shutil.rmtree(target, ignore_errors=True)
        os.mkdir(target)
        status, out, err = self.tarnex_run(["/CF:0", "/CD:out", "/Y"])
        if status != 0 or err:
            raise AssertionError("/CF: status %d\n%s%s" % (status, out, err))
        tree = {}
        for top, dirs, files in os.walk(target):
            for name in dirs:
                tree[os.path.relpath(os.path.join(top, name), target)] = None
            for name in files:
                with open(os.path.join(top, name), "rb") as fh:
                    tree[os.path.relpath(os.path.join(top, name), target)] = fh.read()
        return tree, counted[0]


def with_source(after, before, line):
    """The tree after a rename with the source still beside it."""
    words = line.split()
    if words[0] != "rename":
        return None
    source = words[1].strip("/")
    both = dict(after)
    for path, data in before.items():
        if path == source or path.startswith(source + "/"):
            both[path] = data
    return both


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tarnex", required=True)
    ap.add_argument("--facade-ops", required=True)
    args = ap.parse_args()
    work = tempfile.mkdtemp(prefix="tarnex-facadecut-")
    try:
        run = Run(os.path.abspath(args.tarnex), os.path.abspath(args.facade_ops), work)
        with open(os.path.join(work, "bay.ini"), "w") as fh:
            fh.write(BAY)
        status, out, err = run.tarnex_run(["/FF:0", "/Y"])
        if status != 0 or err:
            raise AssertionError("/FF: status %d\n%s%s" % (status, out, err))
        if run.ops(SETUP)[0] != 0:
            raise AssertionError("the tree could not be made")
        start = os.path.join(work, "start.img")
        shutil.copyfile(run.image, start)

        changes = [line for line in CHANGES.splitlines() if line]
        trees = []
        for count in range(len(changes) + 1):
            shutil.copyfile(start, run.image)
            if run.ops("".join(line + "\n" for line in changes[:count]))[0] != 0:
                raise AssertionError("the changes fail uncut at %s" % changes[count - 1])
            tree, counted = run.read_back()
            if counted != sum(len(d) for d in tree.values() if d is not None):
                raise AssertionError("/CH counts %d bytes after %d changes" % (counted, count))
            trees.append(tree)
        shutil.copyfile(start, run.image)
        _, _, writes = run.ops(CHANGES)

        failures = []
        for cut in range(writes):
            shutil.copyfile(start, run.image)
            status, done, _ = run.ops(CHANGES, cut)
            where = "cut after write %d (%d changes done)" % (cut, done)
            if status != 3:
                failures.append(where + ": the changes were not cut")
                continue
            try:
                tree, counted = run.read_back()
            except AssertionError as error:
                failures.append("%s: %s" % (where, error))
                continue
            if counted != sum(len(d) for d in tree.values() if d is not None):
                failures.append("%s: /CH counts %d bytes, /CF copies others" % (where, counted))
            allowed = [trees[done], trees[done + 1],
                       with_source(trees[done + 1], trees[done], changes[done])]
            if tree not in allowed:
                failures.append("%s: the card shows neither before nor after %s: %s"
                                % (where, changes[done], sorted(tree)))
        print("%d cut points swept, %d failures" % (writes, len(failures)))
        for failure in failures:
            print(failure)
        return 1 if failures or writes < 50 else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
