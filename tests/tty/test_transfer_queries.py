#!/usr/bin/env python3
"""The raw transfer on a terminal: the "Continue?" and "Overwrite?" queries answered with
keys, Ctrl+C while a query is open, and no page pause while the transfer prints."""
import os
import shutil
import signal
import tempfile

import ptyrun

CARD_SIZE = 0x1000
CARD = bytes((i * 7 + 1) & 0xFF for i in range(CARD_SIZE))
OLD = b"old data file\n"


class Bay:
    """A one-socket bay with an SRAM card holding CARD, and an existing data file."""

    def __init__(self):
        self.directory = tempfile.mkdtemp(prefix="tarnex-transfer-")
        self.image = os.path.join(self.directory, "socket0.img")
        self.data = os.path.join(self.directory, "data.bin")
        with open(os.path.join(self.directory, "bay.ini"), "w") as fh:
            fh.write("[services]\nsockets = 1\n\n[socket 0]\ncard = sram\n"
                     "image = socket0.img\nsize = %d\ndrive = E\n" % CARD_SIZE)
        with open(self.image, "wb") as fh:
            fh.write(CARD)
        with open(self.data, "wb") as fh:
            fh.write(OLD)

    def start(self, args, *options, rows=24):
        argv = ["/usr/bin/env", "CARDBAY=" + os.path.join(self.directory, "bay.ini"),
                args.tarnex] + list(options)
        return ptyrun.PtyProcess(argv, rows=rows)

    def data_file(self):
        with open(self.data, "rb") as fh:
            return fh.read()

    def card(self):
        with open(self.image, "rb") as fh:
            return fh.read()

    def remove(self):
        shutil.rmtree(self.directory, ignore_errors=True)


def read_answering(args, keys):
    """/RS into the existing file, answering the queries with keys; returns (bay, proc)."""
    bay = Bay()
    proc = bay.start(args, "/RS:0", "/DF:" + bay.data, "/L:0x100")
    proc.read_until(b"Continue?")
    proc.send(keys[0])
    if len(keys) > 1:
        proc.read_until(b"Overwrite?")
        proc.send(keys[1])
    proc.wait()
    return bay, proc


def test_overwrite_accepted(args):
    bay, proc = read_answering(args, [b"y", b"Y"])
    try:
        assert proc.status == ("exit", 0), (proc.status, proc.output)
        expected = (b"Continue?Y\r\n\r\nWARNING:\r\nFile '" + bay.data.encode() +
                    b"' already exists.\r\nOverwrite?Y\r\n\r\n")
        assert expected in proc.output, proc.output
        assert b"Data was transfered.\r\n" in proc.output, proc.output
        assert bay.data_file() == CARD[:0x100]
    finally:
        proc.close()
        bay.remove()


def test_overwrite_declined_leaves_the_file(args):
    bay, proc = read_answering(args, [b"y", b"n"])
    try:
        assert proc.status == ("exit", 41), (proc.status, proc.output)
        assert proc.output.endswith(
            b"Overwrite?N\r\n\r\n\r\nERROR:   Operation aborted by user.\r\n"), proc.output
        assert bay.data_file() == OLD
    finally:
        proc.close()
        bay.remove()


def test_continue_ignores_other_keys_then_declines(args):
    bay = Bay()
    proc = bay.start(args, "/WS:0", "/DF:" + bay.data)
    try:
        proc.read_until(b"Continue?")
        proc.send(b"x")
        proc.send(b"\x1b[A")  # up arrow
        assert proc.read_quietly(0.3) == b"", "an ignored key produced output"
        proc.send(b"n")
        assert proc.wait() == ("exit", 41), (proc.status, proc.output)
        assert proc.output.endswith(
            b"Continue?N\r\n\r\n\r\nERROR:   Operation aborted by user.\r\n"), proc.output
        assert b"Overwrite?" not in proc.output
        assert bay.card() == CARD
    finally:
        proc.close()
        bay.remove()


def test_write_asks_only_to_continue(args):
    bay = Bay()
    proc = bay.start(args, "/WS:0", "/DF:" + bay.data, "/A:0x10")
    try:
        proc.read_until(b"Continue?")
        proc.send(b"y")
        assert proc.wait() == ("exit", 0), (proc.status, proc.output)
        assert b"Overwrite?" not in proc.output
        assert bay.card() == CARD[:0x10] + OLD + CARD[0x10 + len(OLD):]
    finally:
        proc.close()
        bay.remove()


def test_ctrl_c_at_the_overwrite_query_ends_the_process(args):
    # No break handler is registered while a query is open: Ctrl+C ends the process.
    bay = Bay()
    proc = bay.start(args, "/RS:0", "/DF:" + bay.data)
    try:
        proc.read_until(b"Continue?")
        proc.send(b"y")
        proc.read_until(b"Overwrite?")
        proc.send(b"\x03")
        assert proc.wait() == ("signal", signal.SIGINT), (proc.status, proc.output)
        assert bay.data_file() == OLD
    finally:
        proc.close()
        bay.remove()


def test_no_page_pause_while_the_transfer_prints(args):
    # Seven lines to a page: the banner and the transfer's header would fill the first
    # page, and the transfer lines would need a second one.
    bay = Bay()
    proc = bay.start(args, "/RS:0", "/DF:" + bay.data, "/Y", rows=8)
    try:
        assert proc.wait() == ("exit", 0), (proc.status, proc.output)
        assert b"-- MORE --" not in proc.output, proc.output
        assert proc.output.count(b"\r\n") > 8
        assert bay.data_file() == CARD
    finally:
        proc.close()
        bay.remove()


if __name__ == "__main__":
    ptyrun.main([test_overwrite_accepted, test_overwrite_declined_leaves_the_file,
                 test_continue_ignores_other_keys_then_declines, test_write_asks_only_to_continue,
                 test_ctrl_c_at_the_overwrite_query_ends_the_process,
                 test_no_page_pause_while_the_transfer_prints])
