#!/usr/bin/env python3
"""Copying a card out over files that exist: each one is asked for on the terminal; N
keeps the host file and gives no result line, Y overwrites it."""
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


def test_overwrite_answered_per_file(args):
    work = tempfile.mkdtemp(prefix="tarnex-overwrite-")
    proc = None
    try:
        bay = os.path.join(work, "bay.ini")
        with open(bay, "w") as fh:
            fh.write(BAY)
        os.makedirs(os.path.join(work, "tree"))
        os.makedirs(os.path.join(work, "out", "TREE"))
        for name, text in (("a.txt", b"new a"), ("b.txt", b"new b")):
            with open(os.path.join(work, "tree", name), "wb") as fh:
                fh.write(text)
            with open(os.path.join(work, "out", "TREE", name.upper()), "wb") as fh:
                fh.write(text.replace(b"new", b"old"))
        env = dict(os.environ, CARDBAY=bay, XDG_DATA_HOME=os.path.join(work, "data"),
                   TARNEX_TEST_CLOCK="virtual")
        for command in (["/FF:0", "/Y"], ["/CC:0", "/CD:" + os.path.join(work, "tree")]):
            done = subprocess.run([args.tarnex] + command, env=env, capture_output=True,
                                  stdin=subprocess.DEVNULL)
            assert done.returncode == 0, (command, done.stdout)

        out = os.path.join(work, "out")
        a = os.path.join(out, "TREE", "A.TXT").encode()
        b = os.path.join(out, "TREE", "B.TXT").encode()
        proc = ptyrun.PtyProcess(["/usr/bin/env", "CARDBAY=" + bay, args.tarnex, "/CF:0",
                                  "/CD:" + out], rows=50)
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
        with open(os.path.join(out, "TREE", "A.TXT"), "rb") as fh:
            assert fh.read() == b"old a"
        with open(os.path.join(out, "TREE", "B.TXT"), "rb") as fh:
            assert fh.read() == b"new b"
    finally:
        if proc is not None:
            proc.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    ptyrun.main([test_overwrite_answered_per_file])
