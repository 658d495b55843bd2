#!/usr/bin/env python3
"""A host tree onto a card and back: the same data, short names, dates, times and
read-only attributes.

A tree of 330 files in 22 directories (long names that clash in their 8.3 form, empty
files, files of up to 150,000 bytes, read-only files) goes onto a freshly formatted
16 MiB FLASH card with `tarnex /CC`, and comes back into a new host directory with
`tarnex /CF`. Every host file must come back under the short name /CC showed for it, with
the same bytes, the same modification time (set to even seconds, as the card keeps
them) and the same read-only state. A second /CC skips every file and makes nothing new.
A card that fills up keeps the files copied before, and the part of the file it met.

With --wine the Windows build runs under wine (tarnex.exe given by --tarnex), in the prefix
named by --wineprefix (made by wineprefix.py); there the host gives the short names.
"""
import argparse
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import time

import wineprefix

BAY = """[services]
level = 0x0210
sockets = 1

[socket 0]
card = flash
image = socket0.img
size = 16M
erase_block = 64K
drive = E
"""
DIRECTORIES = 22
FILES_PER_DIRECTORY = 15
COPYING = re.compile(r"^'(.*)'\. Copying\.\.\.$")


def data_for(number):
    if number % 10 == 0:
        return b""
    # Now and then one larger than a copy piece (65,535 bytes): several extents.
    size = 150000 if number % 50 == 7 else (number * 7919) % 50001
    return bytes((number + i * 13 + i // 509) & 0xFF for i in range(size))


def make_tree(root):
    """The tree; returns {relative long path: (data, mtime, readonly)} of its files."""
    files = {}
    base = time.mktime((2008, 3, 1, 8, 0, 0, 0, 0, -1))
    number = 0
    made = []
    for d in range(DIRECTORIES):
        # Nested in pairs; most with long names that share their first letters.
        name = "Directory with a long name %02d" % d if d % 3 else "dir%02d" % d
        directory = name if d % 2 == 0 else os.path.join(made[d - 1], name)
        made.append(directory)
        os.makedirs(os.path.join(root, directory), exist_ok=True)
        for f in range(FILES_PER_DIRECTORY):
            number += 1
            if f % 3 == 0:
                name = "File number %03d of the tree.data" % number
            elif f % 3 == 1:
                name = "f%03d.txt" % number
            else:
                name = "Report %d.final.document" % f
            path = os.path.join(directory, name)
            data = data_for(number)
            mtime = base + number * 86400 + (number % 43200) * 2
            with open(os.path.join(root, path), "wb") as fh:
                fh.write(data)
            os.utime(os.path.join(root, path), (mtime, mtime))
            readonly = number % 17 == 0
            files[path] = (data, mtime, readonly)
    for path, (_, _, readonly) in files.items():
        if readonly:
            os.chmod(os.path.join(root, path), 0o444)
    return files


class Tarnex:
    """The program to run in a work directory: natively, or under wine in a prefix."""

    def __init__(self, program, prefix=None):
        self.program = program
        self.prefix = prefix
        self.separator = "\\" if prefix else "/"

    def environment(self, work):
        if self.prefix is None:
            return dict(os.environ, CARDBAY=os.path.join(work, "bay.ini"),
                        XDG_DATA_HOME=os.path.join(work, "data"), TMPDIR=work,
                        TARNEX_TEST_CLOCK="virtual")
        env = wineprefix.wine_environment(self.prefix)
        env.update(CARDBAY=wineprefix.windows_path(os.path.join(work, "bay.ini")),
                   LOCALAPPDATA=wineprefix.windows_path(os.path.join(work, "data")),
                   HOME=work, TARNEX_TEST_CLOCK="virtual")
        return env

    def command(self):
        return ["wine", self.program] if self.prefix else [self.program]


def run(tarnex, args, work):
    proc = subprocess.run(tarnex.command() + args, cwd=work, env=tarnex.environment(work),
                          capture_output=True, stdin=subprocess.DEVNULL, timeout=600)
    out = proc.stdout.decode("latin-1").replace("\r\n", "\n")
    # wine may print notes of its own on standard error; tarnex itself prints none there.
    if proc.returncode != 0 or (proc.stderr and tarnex.prefix is None):
        raise AssertionError("%s: status %d\n%s%s" % (args, proc.returncode, out,
                                                      proc.stderr.decode("latin-1")))
    return out.splitlines()


def short_paths(lines, top, separator):
    """The shown paths of /CC's lines below top, in the order of the walk, with "/"
    between components: they use the short name of every component below the top."""
    shown = [COPYING.match(line).group(1) for line in lines if COPYING.match(line)]
    return [path[len(top) + 1:].replace(separator, "/") for path in shown]


def full_card(tarnex):
    """A card that fills up during a file: the files copied before it come back whole, the
    file that did not fit comes back as far as it was written, later files are tried."""
    work = tempfile.mkdtemp(prefix="tarnex-fullcard-")
    try:
        with open(os.path.join(work, "bay.ini"), "w") as fh:
            fh.write(BAY.replace("16M", "32K").replace("64K", "4K"))
        os.makedirs(os.path.join(work, "tree"))
        first, big = data_for(1), data_for(7)
        for name, data in (("a.bin", first), ("b.bin", big), ("c.bin", b"after")):
            with open(os.path.join(work, "tree", name), "wb") as fh:
                fh.write(data)
        run(tarnex, ["/FF:0", "/Y"], work)
        lines = run(tarnex, ["/CC:0", "/CD:tree"], work)
        assert "'A.BIN'. Copied" in lines, lines
        assert "'B.BIN'. Copy failed" in lines, lines
        assert "'tree%sc.bin'. Copying..." % tarnex.separator in lines, lines
        run(tarnex, ["/CF:0", "/CD:out"], work)
        with open(os.path.join(work, "out", "TREE", "A.BIN"), "rb") as fh:
            assert fh.read() == first
        with open(os.path.join(work, "out", "TREE", "B.BIN"), "rb") as fh:
            part = fh.read()
        assert 0 < len(part) < len(big) and big.startswith(part), len(part)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tarnex", required=True)
    ap.add_argument("--wine", action="store_true")
    ap.add_argument("--wineprefix")
    a = ap.parse_args()
    if a.wine and not a.wineprefix:
        ap.error("--wine needs --wineprefix")
    tarnex = Tarnex(os.path.abspath(a.tarnex),
                    os.path.abspath(a.wineprefix) if a.wine else None)
    full_card(tarnex)
    work = tempfile.mkdtemp(prefix="tarnex-roundtrip-")
    try:
        with open(os.path.join(work, "bay.ini"), "w") as fh:
            fh.write(BAY)
        files = make_tree(os.path.join(work, "tree"))
        run(tarnex, ["/FF:0", "/Y"], work)
        lines = run(tarnex, ["/CC:0", "/CD:tree"], work)
        failed = [line for line in lines if "Copy failed" in line or "ERROR" in line]
        assert not failed, failed

        # The shown paths come in the order of the walk: match them with the long paths
        # by walking the host tree in the same order (letter case ignored, then bytes).
        shown = short_paths(lines, "tree", tarnex.separator)
        walked = []

        def walk(relative):
            names = sorted(os.listdir(os.path.join(work, "tree", relative)),
                           key=lambda n: (n.upper(), n))
            for name in names:
                path = os.path.join(relative, name) if relative else name
                walked.append(path)
                if os.path.isdir(os.path.join(work, "tree", path)):
                    walk(path)
        walk("")
        assert len(walked) == len(shown), (len(walked), len(shown))
        short_of = dict(zip(walked, shown))
        assert len(set(shown)) == len(shown), "two entries got the same short name"
        for path, short in short_of.items():
            for part in short.split("/"):
                stem, _, extension = part.partition(".")
                assert 1 <= len(stem) <= 8 and len(extension) <= 3 and "." not in extension, part

        run(tarnex, ["/CF:0", "/CD:out"], work)
        copied = 0
        for path, (data, mtime, readonly) in files.items():
            # The card keeps names in upper case.
            back = os.path.join(work, "out", "TREE", short_of[path].upper())
            with open(back, "rb") as fh:
                assert fh.read() == data, path
            info = os.stat(back)
            assert int(info.st_mtime) == int(mtime), (path, info.st_mtime, mtime)
            assert (not info.st_mode & stat.S_IWUSR) == readonly, path
            copied += 1
        produced = sum(len(names) for _, _, names in os.walk(os.path.join(work, "out")))
        assert produced == len(files), (produced, len(files))

        before = open(os.path.join(work, "socket0.img"), "rb").read()
        again = run(tarnex, ["/CC:0", "/CD:tree"], work)
        skipped = [line for line in again if line.endswith("already exists. Skipped ...")]
        assert len(skipped) == len(files), (len(skipped), len(files))
        assert open(os.path.join(work, "socket0.img"), "rb").read() == before, \
            "the second copy changed the card"
        print("ok: %d files in %d directories copied there and back" % (copied, DIRECTORIES))
        return 0
    finally:
        for directory, _, names in os.walk(work):
            for name in names:
                os.chmod(os.path.join(directory, name), 0o644)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
