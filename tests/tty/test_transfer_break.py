#!/usr/bin/env python3
"""Ctrl+C during the raw-transfer loop: a real interrupt from the terminal while a 64 MiB
card is copied. The loop stops after the step in progress, ends the progress line, shows
the cursor again and reports the abort with status 41; only whole chunks moved, and no
byte beyond them changed."""
import os
import shutil
import tempfile

import ptyrun

CARD_SIZE = 64 * 1024 * 1024
CHUNK = 0x8000
PROGRESS_ZERO = b"  0%\x08\x08\x08\x08"
CURSOR_HIDDEN = b"\x1b[?25l"
CURSOR_SHOWN = b"\x1b[?25h"
ABORTED = b"\r\nERROR:   Operation aborted by user.\r\n"


class BigBay:
    """An SRAM card of 64 MiB. Its image is made sparse (all zero) unless given."""

    def __init__(self, fill_image=False):
        self.directory = tempfile.mkdtemp(prefix="tarnex-break-")
        self.image = os.path.join(self.directory, "socket0.img")
        self.data = os.path.join(self.directory, "data.bin")
        with open(os.path.join(self.directory, "bay.ini"), "w") as fh:
            fh.write("[services]\nsockets = 1\n\n[socket 0]\ncard = sram\n"
                     "image = socket0.img\nsize = 64M\ndrive = E\n")
        with open(self.image, "wb") as fh:
            if fill_image:
                block = bytes(range(1, 256)) * 4112  # no zero byte anywhere
                for offset in range(0, CARD_SIZE, len(block)):
                    fh.write(block[:CARD_SIZE - offset])
            else:
                fh.truncate(CARD_SIZE)

    def interrupt_transfer(self, args, *options):
        """Starts the transfer and presses Ctrl+C once the loop has begun."""
        argv = ["/usr/bin/env", "CARDBAY=" + os.path.join(self.directory, "bay.ini"),
                args.tarnex] + list(options) + ["/DF:" + self.data, "/Y"]
        proc = ptyrun.PtyProcess(argv)
        # The first 0% comes before the handler is registered, the second after a chunk.
        proc.read_until(PROGRESS_ZERO)
        proc.read_until(PROGRESS_ZERO)
        proc.send(b"\x03")
        proc.wait(timeout=30)
        return proc

    def remove(self):
        shutil.rmtree(self.directory, ignore_errors=True)


def assert_ended_cleanly(proc):
    assert proc.status == ("exit", 41), (proc.status, proc.output[-300:])
    output = proc.printed
    assert output.endswith(ABORTED), output[-300:]
    assert b"Data was transfered." not in output
    # After the loop hid the cursor: the line is ended and the cursor shown again before
    # the message.
    tail = output[output.rfind(CURSOR_HIDDEN):]
    shown = tail.find(CURSOR_SHOWN)
    assert shown >= 0, tail[-300:]
    assert tail[:shown].endswith(b"\r\n"), tail[-300:]
    assert tail[shown:].endswith(ABORTED)


def test_ctrl_c_while_reading_the_card(args):
    bay = BigBay()
    proc = bay.interrupt_transfer(args, "/RS:0")
    try:
        assert_ended_cleanly(proc)
        size = os.path.getsize(bay.data)
        assert 0 < size < CARD_SIZE, size
        assert size % CHUNK == 0, size  # a chunk read but not yet written is not written
    finally:
        proc.close()
        bay.remove()


def test_ctrl_c_while_writing_the_card(args):
    bay = BigBay(fill_image=True)
    with open(bay.data, "wb") as fh:
        fh.truncate(CARD_SIZE)  # zeros, sparse
    with open(bay.image, "rb") as fh:
        before = fh.read()
    proc = bay.interrupt_transfer(args, "/WS:0")
    try:
        assert_ended_cleanly(proc)
        with open(bay.image, "rb") as fh:
            after = fh.read()
        written = len(after) - len(after.lstrip(b"\x00"))
        assert 0 < written < CARD_SIZE, written
        assert written % CHUNK == 0, written
        assert after[written:] == before[written:], "bytes beyond the written chunks changed"
    finally:
        proc.close()
        bay.remove()


if __name__ == "__main__":
    ptyrun.main([test_ctrl_c_while_reading_the_card, test_ctrl_c_while_writing_the_card])
