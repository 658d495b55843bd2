#!/usr/bin/env python3
"""A copy onto a card cut at every point, then made again: nothing the second copy calls
"Copied" is lost.

A tree of 15 files (one of them empty, one in two extents' worth of pieces, three in a
subdirectory) goes onto a freshly formatted 256 KiB FLASH card with 64 KiB blocks. For
every n from 1 on, the card is pulled after n transfers of `tarnex /CC` (the bay's
`removed_after`), and the same /CC is then run again on the card the cut left, as a user
would after putting the card back in. Every file that second run reports "Copied" must come
back whole under its name with `tarnex /CF`, and the card must list and copy back without
a structure error. The sweep ends at the first n that no longer cuts the copy.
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
erase_block = 64K
drive = E
"""
COPYING = re.compile(r"^'(.*)'\. Copying\.\.\.$")
COPIED = re.compile(r"^'([^']*)'\. Copied$")


def tree_files():
    """{relative host path: data}; 8.3 names, so the card paths are their upper case."""
    files = {"a.bin": b"a" * 100, "b.bin": b"hello\n", "empty.dat": b""}
    for i in range(8):
        files["f%d.txt" % i] = bytes((i * 31 + k * 7) & 0xFF for k in range(37 * i * i + 5))
    files["big.bin"] = bytes((k * 13 + k // 251) & 0xFF for k in range(70000))
    for i in range(3):
        files["sub/s%d.dat" % i] = ("line %d\n" % i).encode() * (i * 40 + 1)
    return files


def run(tarnex, args, work, allowed=(0,)):
    env = dict(os.environ, CARDBAY=os.path.join(work, "bay.ini"),
               XDG_DATA_HOME=os.path.join(work, "data"), TMPDIR=work,
               TARNEX_TEST_CLOCK="virtual")
    proc = subprocess.run([tarnex] + args, cwd=work, env=env, capture_output=True,
                          stdin=subprocess.DEVNULL, timeout=60)
    out = proc.stdout.decode("latin-1").replace("\r\n", "\n")
    if proc.returncode not in allowed or proc.stderr:
        raise AssertionError("%s: status %d\n%s%s" % (args, proc.returncode, out,
                                                      proc.stderr.decode("latin-1")))
    return proc.returncode, out.splitlines()


def write_bay(work, removed_after=None):
    with open(os.path.join(work, "bay.ini"), "w") as fh:
        fh.write(BAY + ("" if removed_after is None else "removed_after = %d\n" % removed_after))


def copied_files(lines, top):
    """Host paths (relative to top, "/" between components) of the files /CC called
    Copied: the result line that follows a file's Copying line."""
    copied = []
    pending = None
    for line in lines:
        copying = COPYING.match(line)
        if copying:
            pending = copying.group(1)[len(top) + 1:]
            continue
        done = COPIED.match(line)
        if done and pending is not None:
            if os.path.basename(pending).upper() == done.group(1):
                copied.append(pending)
        pending = None
    return copied


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tarnex", required=True)
    tarnex = os.path.abspath(ap.parse_args().tarnex)
    work = tempfile.mkdtemp(prefix="tarnex-powercut-")
    failures = []
    try:
        files = tree_files()
        for path, data in files.items():
            os.makedirs(os.path.dirname(os.path.join(work, "src", path)), exist_ok=True)
            with open(os.path.join(work, "src", path), "wb") as fh:
                fh.write(data)
        write_bay(work)
        run(tarnex, ["/FF:0", "/Y"], work)
        image = os.path.join(work, "socket0.img")
        formatted = os.path.join(work, "formatted.img")
        shutil.copyfile(image, formatted)
        _, whole = run(tarnex, ["/CC:0", "/CD:src"], work)
        if sorted(copied_files(whole, "src")) != sorted(files):
            raise AssertionError("an uncut copy does not copy every file:\n" + "\n".join(whole))

        cut = 0
        while True:
            cut += 1
            shutil.copyfile(formatted, image)
            write_bay(work, cut)
            _, first = run(tarnex, ["/CC:0", "/CD:src"], work, allowed=range(256))
            if first == whole:
                break
            write_bay(work)
            _, second = run(tarnex, ["/CC:0", "/CD:src"], work, allowed=range(256))
            out = os.path.join(work, "out")
            shutil.rmtree(out, ignore_errors=True)
            status, back = run(tarnex, ["/CF:0", "/CD:out", "/Y"], work, allowed=range(256))
            if status != 0:
                failures.append("cut after %d transfers: /CF ends with status %d\n%s"
                                % (cut, status, "\n".join(back)))
            for path in copied_files(second, "src"):
                # /CC puts the tree in a card directory named after the source directory.
                host = os.path.join(out, "SRC", path.upper())
                try:
                    with open(host, "rb") as fh:
                        got = fh.read()
                except OSError:
                    got = None
                if got != files[path]:
                    failures.append("cut after %d transfers: %s called Copied, comes back %s"
                                    % (cut, path, "missing" if got is None
                                       else "as %d other bytes" % len(got)))
            if cut > 5000:
                raise AssertionError("the copy is still cut after 5000 transfers")
        print("%d cut points swept, %d failures" % (cut - 1, len(failures)))
        for failure in failures:
            print(failure)
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
