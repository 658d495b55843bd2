#!/usr/bin/env python3
"""The erase command on a terminal: its queries answered with keys, and Ctrl+C during the
sector loop and during the FLASH erase. After a break the progress line is ended, the
cursor is shown again, the volume is released and no byte beyond the erased part changed."""
import os
import re
import shutil
import signal
import tempfile
import time

import ptyrun

HIDE_CURSOR = b"\x1b[?25l"
SHOW_CURSOR = b"\x1b[?25h"
PROMPT = b"Proceed with Erase?"
ABORTED = b"\r\nERROR:   Operation aborted by user.\r\n"
SECTOR = 512
MIB = 1024 * 1024


class Card:
    """A bay of one card in socket 0 (drive E) in a directory of its own."""

    def __init__(self, kind, image, extra=""):
        self.directory = tempfile.mkdtemp(prefix="tarnex-erase-")
        self.image_path = os.path.join(self.directory, "socket0.img")
        with open(self.image_path, "wb") as fh:
            fh.write(image)
        self.bay = os.path.join(self.directory, "bay.ini")
        with open(self.bay, "w") as fh:
            fh.write("[services]\nsockets = 1\n\n[socket 0]\ncard = %s\nimage = socket0.img\n"
                     "size = %d\ndrive = E\n%s" % (kind, len(image), extra))

    def image(self):
        with open(self.image_path, "rb") as fh:
            return fh.read()

    def lock_is_free(self):
        import fcntl
        with open(self.image_path, "rb") as fh:
            try:
                fcntl.flock(fh, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except OSError:
                return False
            fcntl.flock(fh, fcntl.LOCK_UN)
            return True

    def start(self, args, tarnex, env=()):
        """tarnex with args on a terminal of 50 rows (no page pause in the way)."""
        argv = ["/usr/bin/env", "CARDBAY=" + self.bay] + list(env) + [tarnex] + list(args)
        return ptyrun.PtyProcess(argv, rows=50)

    def remove(self):
        shutil.rmtree(self.directory, ignore_errors=True)


def pattern(length):
    """Sectors of bytes that are neither 0x00 nor 0xFF, each unlike its neighbours."""
    sectors = (length + SECTOR - 1) // SECTOR
    return b"".join(bytes([((0x11 + s * 3) & 0x7F) | 0x01]) * SECTOR
                    for s in range(sectors))[:length]


def zeroed_prefix(data, fill=0):
    """Length of the run of `fill` bytes at the start of data."""
    stripped = data.lstrip(bytes([fill]))
    return len(data) - len(stripped)


def assert_cursor_shown_after_hiding(output):
    hidden = output.rfind(HIDE_CURSOR)
    assert hidden >= 0, "cursor never hidden"
    assert output.find(SHOW_CURSOR, hidden) > hidden, "cursor left hidden"


def test_query_answered_with_keys(args):
    card = Card("sram", pattern(8 * SECTOR))
    proc = card.start(["/ES:0"], args.tarnex)
    try:
        proc.read_until(b"WARNING: ALL DATA ON THE CARD IN THE SOCKET 0 WILL BE LOST!\r\n")
        proc.read_until(PROMPT)
        proc.send(b"x")
        assert proc.read_quietly(0.3) == b"", "an ignored key produced output"
        proc.send(b"y")
        assert proc.read_until(b"Erasing card. Please wait...").startswith(b"Y\r\n\r\n")
        proc.read_until(b"Total 8 sectors were erased.\r\n")
        assert proc.wait() == ("exit", 0), proc.status
        assert_cursor_shown_after_hiding(proc.output)
        assert card.image() == bytes(8 * SECTOR)
    finally:
        proc.close()
        card.remove()


def test_declined_query_leaves_the_card(args):
    before = pattern(8 * SECTOR)
    card = Card("ata", before)
    proc = card.start(["/ES:E"], args.tarnex)
    try:
        proc.read_until(PROMPT)
        proc.send(b"n")
        assert proc.read_until(ABORTED) == b"N\r\n\r\n" + ABORTED, proc.output
        assert proc.wait() == ("exit", 41), proc.status
        assert card.image() == before
    finally:
        proc.close()
        card.remove()


def test_unsupported_card_is_told_after_the_query(args):
    card = Card("other", pattern(8 * SECTOR))
    proc = card.start(["/ES:0"], args.tarnex)
    try:
        proc.read_until(PROMPT)
        proc.send(b"y")
        proc.read_until(b"This function is not supported for the card in the socket 0\r\n")
        assert proc.wait() == ("exit", 31), proc.status
    finally:
        proc.close()
        card.remove()


def test_large_card_asks_a_second_time(args):
    before = b"\xa5" * (20 * MIB)
    card = Card("ata", before, "geometry = 40960 1 1\n")
    proc = card.start(["/ES:0"], args.tarnex)
    try:
        proc.read_until(PROMPT)
        proc.send(b"y")
        assert proc.read_until(PROMPT) == (
            b"Y\r\n\r\nDepending from your PC's speed Erase process can take up to 5 min. "
            b"of time.\r\n" + PROMPT)
        proc.send(b"n")
        proc.read_until(ABORTED)
        assert proc.wait() == ("exit", 41), proc.status
        assert card.image() == before
    finally:
        proc.close()
        card.remove()


def break_the_loop(proc, seen):
    """Ctrl+C once `seen` was shown; returns the output from there to the end."""
    proc.read_until(seen, timeout=20)
    proc.send(b"\x03")
    assert proc.wait(timeout=30) == ("exit", 41), proc.status
    return proc.printed


def test_faults_end_the_line_and_show_the_cursor(args):
    table = [
        ("sram", pattern(8 * SECTOR), "write_fails_at = 0\n", 39,
         b"Sector 0 bad - disk unusable or card is write protected.\r\n"),
        ("ata", pattern(8 * SECTOR), "removed_after = 2\n", 35, b"Card has been removed!\r\n"),
        ("sram", pattern(20 * SECTOR), "write_fails_at = 512\n", 38,
         b"2 bad sector(s) were detected.\r\n\r\n"
         b"ERROR:   Too many errors. Card may be physically damaged!\r\n"),
        ("flash", bytes(4096), "erase_block = 1K\nerase_fails_at = 1\n", 37,
         b"The failure occured during erasing the block 1\r\n"),
    ]
    for kind, image, extra, status, report in table:
        card = Card(kind, image, extra)
        proc = card.start(["/ES:0", "/Y"], args.tarnex)
        try:
            assert proc.wait(timeout=20) == ("exit", status), (extra, proc.status)
            output = proc.output
            assert output.endswith(report), (extra, output[-120:])
            assert_cursor_shown_after_hiding(output)
            if kind != "flash":
                # The sector loop ends its progress line before the cursor comes back.
                shown = output.rfind(SHOW_CURSOR)
                assert output[shown - 2:shown] == b"\r\n", (extra, output[shown - 20:shown])
            assert card.lock_is_free()
        finally:
            proc.close()
            card.remove()


def test_ctrl_c_during_the_sector_count(args):
    size = 20 * MIB
    before = pattern(size)
    card = Card("sram", before, "geometry = 40960 1 1\n")
    proc = card.start(["/ES:0", "/Y"], args.tarnex)
    try:
        output = break_the_loop(proc, b"3 sectors from total 40960 erased.")
        shown = [int(n) for n in re.findall(rb"(\d+) sectors from total 40960 erased\.", output)]
        assert shown == list(range(1, len(shown) + 1)), ("counts not in order", shown[-5:])
        tail = output[output.rfind(b"sectors from total"):]
        # The line is ended, the cursor comes back, the socket is reset, the break reported.
        assert tail.startswith(b"sectors from total 40960 erased.\r\n"), tail[:200]
        assert_cursor_shown_after_hiding(output)
        assert b"Reset the card in the socket 0. Please wait..." in tail
        assert tail.endswith(ABORTED), tail[-80:]
        # The sector in hand when Ctrl+C was seen was written; not one byte more.
        after = card.image()
        erased = (shown[-1] + 1) * SECTOR
        assert after[:erased] == bytes(erased)
        assert after[erased:] == before[erased:], "bytes beyond the erased sectors changed"
        assert card.lock_is_free()
    finally:
        proc.close()
        card.remove()


def test_one_sector_less_shows_percent_and_breaks(args):
    size = 20 * MIB - SECTOR
    before = pattern(size)
    card = Card("ata", before, "geometry = 40959 1 1\n")
    proc = card.start(["/ES:0"], args.tarnex)
    try:
        proc.read_until(PROMPT)
        proc.send(b"y")
        output = break_the_loop(proc, b"  1%\b\b\b\b")
        assert b"Depending" not in output
        assert b"sectors from total" not in output
        assert output.count(PROMPT) == 1
        assert_cursor_shown_after_hiding(output)
        assert output.endswith(ABORTED)
        after = card.image()
        erased = zeroed_prefix(after)
        assert erased % SECTOR == 0 and 0 < erased < size, erased
        assert after[erased:] == before[erased:], "bytes beyond the erased sectors changed"
    finally:
        proc.close()
        card.remove()


def test_ctrl_c_during_the_flash_erase(args):
    # Many small erase blocks make the library's loop long enough to break into.
    size = 32 * MIB
    card = Card("flash", bytes(size), "erase_block = 64\n")
    proc = card.start(["/ES:0", "/Y"], args.tarnex)
    try:
        output = break_the_loop(proc, b"  1%\b\b\b\b")
        tail = output[output.rfind(b"%\b\b\b\b") + 5:]
        # The cursor comes back, the progress line is cleared, the countdown and the reset
        # follow, then the report.
        assert re.match(rb"\x1b\[\?25h[^\r]*\r {70}\r", tail), tail[:80]
        assert b"Wait 5 seconds..." in tail and b"Wait 1 seconds..." in tail
        assert tail.endswith(ABORTED), tail[-80:]
        assert_cursor_shown_after_hiding(output)
        after = card.image()
        erased = zeroed_prefix(after, 0xFF)
        assert erased % 64 == 0 and 0 < erased < size, erased
        assert after[erased:] == bytes(size - erased), "blocks beyond the stop were erased"
    finally:
        proc.close()
        card.remove()


def test_countdown_takes_five_seconds_of_real_time(args):
    # The one run on the real clock: every other case counts the waits on the test clock.
    card = Card("flash", bytes(4096), "erase_block = 1K\n")
    proc = card.start(["/ES:0", "/Y"], args.tarnex, env=["TARNEX_TEST_CLOCK="])
    try:
        proc.read_until(b"Wait 5 seconds...", timeout=20)
        started = time.monotonic()
        proc.read_until(b"Reset the card in the socket 0. Please wait...", timeout=20)
        elapsed = time.monotonic() - started
        # Five seconds of 18 ticks of 55 ms each.
        assert elapsed >= 5 * 18 * 0.055 - 0.05, elapsed
        assert proc.wait(timeout=20) == ("exit", 0), proc.status
    finally:
        proc.close()
        card.remove()


if __name__ == "__main__":
    ptyrun.main([test_query_answered_with_keys, test_declined_query_leaves_the_card,
                 test_unsupported_card_is_told_after_the_query,
                 test_large_card_asks_a_second_time,
                 test_faults_end_the_line_and_show_the_cursor,
                 test_ctrl_c_during_the_sector_count,
                 test_one_sector_less_shows_percent_and_breaks,
                 test_ctrl_c_during_the_flash_erase,
                 test_countdown_takes_five_seconds_of_real_time])
