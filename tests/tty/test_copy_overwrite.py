#!/usr/bin/env python3
"""Copying a card out over files that exist: each one is asked for on the terminal; N
keeps the host file and gives no result line, Y overwrites it. Y over a FIFO does not
open it; and a directory of the target swapped for a link while the question waits leads
nothing outside the target."""
import os
import shutil
import subprocess
import tempfile

import ptyrun

BAY = """[services]
sockets = 1

[socket 0]
card = flash
image = socket0.img
size = 32K
erase_block = 4K
drive = E
"""
# Room for a file larger than a pipe holds.
LARGE_BAY = BAY.replace("32K", "256K").replace("4K", "64K")


def card_with_tree(args, work, files, bay=BAY):
    """A bay in work whose card holds the host tree work/tree ({relative path: bytes}) as
    the card directory TREE, put there by /CC. Returns the bay file."""
    path = os.path.join(work, "bay.ini")
    with open(path, "w") as fh:
        fh.write(bay)
    for name, data in files.items():
        os.makedirs(os.path.dirname(os.path.join(work, "tree", name)), exist_ok=True)
        with open(os.path.join(work, "tree", name), "wb") as fh:
            fh.write(data)
    env = dict(os.environ, CARDBAY=path, XDG_DATA_HOME=os.path.join(work, "data"),
               TARNEX_TEST_CLOCK="virtual")
    for command in (["/FF:0", "/Y"], ["/CC:0", "/CD:" + os.path.join(work, "tree")]):
        done = subprocess.run([args.tarnex] + command, env=env, capture_output=True,
                              stdin=subprocess.DEVNULL)
        assert done.returncode == 0, (command, done.stdout)
    return path


def copy_out(args, bay, out):
    """/CF of the card into out, on a terminal."""
    return ptyrun.PtyProcess(["/usr/bin/env", "CARDBAY=" + bay, args.tarnex, "/CF:0",
                              "/CD:" + out], rows=50)


def read(path):
    with open(path, "rb") as fh:
        return fh.read()


def test_overwrite_answered_per_file(args):
    work = tempfile.mkdtemp(prefix="tarnex-overwrite-")
    proc = None
    try:
        bay = card_with_tree(args, work, {"a.txt": b"new a", "b.txt": b"new b"})
        out = os.path.join(work, "out")
        os.makedirs(os.path.join(out, "TREE"))
        for name in ("A.TXT", "B.TXT"):
            with open(os.path.join(out, "TREE", name), "wb") as fh:
                fh.write(b"old " + name[0].lower().encode())
        a = os.path.join(out, "TREE", "A.TXT").encode()
        b = os.path.join(out, "TREE", "B.TXT").encode()
        proc = copy_out(args, bay, out)
        proc.read_until(b"'" + a + b"'. Copying...\r\nWARNING:\r\nFile '" + a +
                        b"' already exists.\r\nOverwrite?")
        proc.send(b"n")
        assert proc.read_until(b"Overwrite?") == (
            b"N\r\n\r\n'" + b + b"'. Copying...\r\nWARNING:\r\nFile '" + b +
            b"' already exists.\r\nOverwrite?"), proc.output
        proc.send(b"y")
        proc.read_until(b"Y\r\n\r\n'" + b + b"'. Copied\r\n")
        assert proc.wait() == ("exit", 0), proc.status
        assert a + b"'. Copied" not in proc.output
        assert b"Copy failed" not in proc.output
        assert read(os.path.join(out, "TREE", "A.TXT")) == b"old a"
        assert read(os.path.join(out, "TREE", "B.TXT")) == b"new b"
    finally:
        if proc is not None:
            proc.close()
        shutil.rmtree(work, ignore_errors=True)


def test_yes_over_a_fifo_does_not_open_it(args):
    # The card file is larger than a pipe holds: written into the FIFO, it would wait for
    # a reader for ever. It is reported as a file that cannot be written instead.
    work = tempfile.mkdtemp(prefix="tarnex-overwrite-")
    proc = None
    try:
        big = bytes(i * 7 & 0xFF for i in range(70000))
        bay = card_with_tree(args, work, {"a.bin": big, "b.txt": b"new b"}, LARGE_BAY)
        out = os.path.join(work, "out")
        os.makedirs(os.path.join(out, "TREE"))
        os.mkfifo(os.path.join(out, "TREE", "A.BIN"))
        a = os.path.join(out, "TREE", "A.BIN").encode()
        b = os.path.join(out, "TREE", "B.TXT").encode()
        proc = copy_out(args, bay, out)
        proc.read_until(b"'" + a + b"'. Copying...\r\nWARNING:\r\nFile '" + a +
                        b"' already exists.\r\nOverwrite?")
        proc.send(b"y")
        assert proc.read_until(b"'" + b + b"'. Copied\r\n") == (
            b"Y\r\n\r\n\r\nERROR:   Can not open file '" + a + b"' to write.\r\n'" + a +
            b"'. Copy failed\r\n'" + b + b"'. Copying...\r\n'" + b + b"'. Copied\r\n"), \
            proc.output
        assert proc.wait() == ("exit", 0), proc.status
        assert os.path.exists(os.path.join(out, "TREE", "A.BIN"))
        assert not os.path.isfile(os.path.join(out, "TREE", "A.BIN"))
        assert read(os.path.join(out, "TREE", "B.TXT")) == b"new b"
    finally:
        if proc is not None:
            proc.close()
        shutil.rmtree(work, ignore_errors=True)


def test_directory_swapped_for_link_while_asked(args):
    # While the question about TREE/A.TXT waits, TREE is moved aside and a link to a
    # directory outside the target takes its name. The copy goes on in the directory it
    # entered, wherever that now is; nothing reaches the directory the link leads to, and
    # the file of the same name there stays as it was.
    work = tempfile.mkdtemp(prefix="tarnex-overwrite-")
    proc = None
    try:
        bay = card_with_tree(args, work, {"a.txt": b"new a", "b.txt": b"new b",
                                          "deep/c.txt": b"new c"})
        out = os.path.join(work, "out")
        outside = os.path.join(work, "outside")
        os.makedirs(os.path.join(out, "TREE"))
        os.makedirs(outside)
        with open(os.path.join(out, "TREE", "A.TXT"), "wb") as fh:
            fh.write(b"old a")
        with open(os.path.join(outside, "B.TXT"), "wb") as fh:
            fh.write(b"outside b")
        a = os.path.join(out, "TREE", "A.TXT").encode()
        proc = copy_out(args, bay, out)
        proc.read_until(b"'" + a + b"'. Copying...\r\nWARNING:\r\nFile '" + a +
                        b"' already exists.\r\nOverwrite?")
        os.rename(os.path.join(out, "TREE"), os.path.join(out, "MOVED"))
        os.symlink(outside, os.path.join(out, "TREE"))
        proc.send(b"y")
        assert proc.wait() == ("exit", 0), proc.status
        assert b"Copy failed" not in proc.output, proc.output
        assert b"ERROR" not in proc.output, proc.output
        assert os.listdir(outside) == ["B.TXT"], os.listdir(outside)
        assert read(os.path.join(outside, "B.TXT")) == b"outside b"
        assert read(os.path.join(out, "MOVED", "A.TXT")) == b"new a"
        assert read(os.path.join(out, "MOVED", "B.TXT")) == b"new b"
        assert read(os.path.join(out, "MOVED", "DEEP", "C.TXT")) == b"new c"
        assert os.readlink(os.path.join(out, "TREE")) == outside
    finally:
        if proc is not None:
            proc.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    ptyrun.main([test_overwrite_answered_per_file, test_yes_over_a_fifo_does_not_open_it,
                 test_directory_swapped_for_link_while_asked])
