#!/usr/bin/env python3
"""A /CC ended by SIGKILL right after it showed a file as copied leaves that file on the
card, whole.

The run prints on a terminal, one byte at a time. The test reads its output; once the
k-th "Copied" line has arrived it stops the terminal's output (as Ctrl+S does), so that
the run halts inside its next print, and kills it there. Every "Copied" line that had
reached the terminal by then, the k-th and any after it, names a file that /CF then
brings back from the image with all its bytes, and a directory that is there. Repeated
for several k. Writes that a run holds back must reach the image before anything it
shows: a file shown as copied whose last write was still held back is missing or cut.
"""
import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import termios
import time

import ptyrun

BAY = """[services]
sockets = 1

[socket 0]
card = flash
image = socket0.img
size = 2M
erase_block = 64K
drive = E
"""
# (card path, size): 8.3 upper-case names, so that the name shown is the card's.
FILES = [("F%02d.DAT" % n, size) for n, size in enumerate(
    [0, 17, 300, 4095, 4097, 9000, 33, 70000, 1, 5000, 120, 20000, 64, 2048, 12, 40, 4096,
     3, 8000, 500, 26, 7000, 90, 1500])]
FILES += [("SUB/S%02d.DAT" % n, size) for n, size in enumerate([10, 6000, 200])]
HANG_GUARD = 60  # seconds before a run that no longer moves counts as hung
# How long the run may print at a time: a line or two (an instant more starves it).
STEP = 0.0005
KILL_AFTER = [1, 2, 4, 7, 11, 15, 20]
COPIED = re.compile(rb"'([^']*)'\. Copied\r?\n")


def data_for(path, size):
    seed = sum(path.encode())
    return bytes((seed + i * 7 + i // 251) & 0xFF for i in range(size))


def environment(work):
    return dict(os.environ, CARDBAY=os.path.join(work, "bay.ini"),
                XDG_DATA_HOME=os.path.join(work, "data"), TMPDIR=work,
                TARNEX_TEST_CLOCK="virtual")


def run(args, work, *command):
    return subprocess.run([args.tarnex] + list(command), cwd=work, env=environment(work),
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=HANG_GUARD)


def read_some(fd, timeout):
    """What the terminal holds or brings within timeout; b"" when nothing comes."""
    ready, _, _ = select.select([fd], [], [], timeout)
    if not ready:
        return b""
    try:
        return os.read(fd, 4096)
    except OSError:
        return b""


def drain(fd):
    """What the terminal holds: its bytes reach the master a moment after they were
    written, so a short quiet spell ends it."""
    taken = b""
    while True:
        data = read_some(fd, 0.005)
        if not data:
            return taken
        taken += data


def copy_and_kill(args, work, kill_after):
    """/CC of the tree on a terminal, killed once kill_after Copied lines have been
    read; returns every name shown as Copied before the end."""
    master, slave = os.openpty()
    attrs = termios.tcgetattr(slave)
    attrs[1] &= ~termios.ONLCR
    termios.tcsetattr(slave, termios.TCSANOW, attrs)
    # Stopped from the start: the run halts at its first byte and is let on a little at a
    # time, so that it is never far ahead of what the test has read.
    termios.tcflow(slave, termios.TCOOFF)
    proc = subprocess.Popen([args.tarnex, "/CC:0", "/CD:tree"], cwd=work,
                            env=environment(work), stdin=slave, stdout=slave, stderr=slave,
                            start_new_session=True)
    output = b""
    deadline = time.monotonic() + HANG_GUARD
    try:
        while len(COPIED.findall(output)) < kill_after:
            assert proc.poll() is None, "the run ended early: %r" % output
            assert time.monotonic() < deadline, "the run hangs: %r" % output
            termios.tcflow(slave, termios.TCOON)
            time.sleep(STEP)
            termios.tcflow(slave, termios.TCOOFF)
            output += drain(master)
        # Halted inside a print (or before its next one): killed there. A test process
        # held up while the run could print may find it ended: its output is all there.
        proc.send_signal(signal.SIGKILL)
        proc.wait(timeout=HANG_GUARD)
        assert proc.returncode in (-signal.SIGKILL, 0), (proc.returncode, output)
        # What it wrote before the kill is still in the terminal.
        termios.tcflow(slave, termios.TCOON)
        output += drain(master)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        os.close(slave)
        os.close(master)
    return [name.decode() for name in COPIED.findall(output)], proc.returncode != 0


def test_files_shown_as_copied_are_on_the_card_whole(args):
    base = tempfile.mkdtemp(prefix="tarnex-kill-")
    try:
        with open(os.path.join(base, "bay.ini"), "w") as fh:
            fh.write(BAY)
        for path, size in FILES:
            os.makedirs(os.path.dirname(os.path.join(base, "tree", path)), exist_ok=True)
            with open(os.path.join(base, "tree", path), "wb") as fh:
                fh.write(data_for(path, size))
        done = run(args, base, "/FF:0", "/Y")
        assert done.returncode == 0, done.stdout
        formatted = os.path.join(base, "formatted.img")
        shutil.copy(os.path.join(base, "socket0.img"), formatted)
        by_name = {os.path.basename(path): path for path, _ in FILES}
        killed = 0
        for kill_after in KILL_AFTER:
            shutil.copy(formatted, os.path.join(base, "socket0.img"))
            shown, was_killed = copy_and_kill(args, base, kill_after)
            killed += was_killed
            assert len(shown) >= kill_after, shown
            out = os.path.join(base, "out%d" % kill_after)
            os.makedirs(out)
            # Parts the kill cut may fail to come back; the files shown as copied may not.
            back = run(args, base, "/CF:0", "/CD:" + out, "/Y")
            for name in shown:
                where = "after the kill following Copied line %d" % kill_after
                if name == "SUB":
                    assert os.path.isdir(os.path.join(out, "TREE", "SUB")), (where, back.stdout)
                    continue
                path = by_name[name]
                got = os.path.join(out, "TREE", path)
                assert os.path.isfile(got), (where, name, "missing", back.stdout)
                with open(got, "rb") as fh:
                    assert fh.read() == data_for(path, dict(FILES)[path]), (where, name, "cut")
        assert killed > 0, "every run ended before it was killed"
    finally:
        shutil.rmtree(base, ignore_errors=True)


if __name__ == "__main__":
    ptyrun.main([test_files_shown_as_copied_are_on_the_card_whole])
