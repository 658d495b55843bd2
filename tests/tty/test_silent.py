#!/usr/bin/env python3
"""Silent runs on a terminal: the long commands leave the terminal untouched, the cursor
included (no hide, show or shape sequence), and still end with the status of their outcome.
The card and the data file show that the work was done all the same."""
import os

import ptyrun
from test_erase import Card, pattern

SECTOR = 512
CARD_SIZE = 8 * SECTOR


def erased(card):
    assert card.image() == bytes(CARD_SIZE), "the card was not erased"


def untouched(card):
    assert card.image() == pattern(CARD_SIZE), "the card changed"


def read_back(card):
    with open(os.path.join(card.directory, "data.bin"), "rb") as fh:
        assert fh.read() == card.image(), "the data file does not hold the card"


def flash_erased(card):
    assert card.image() == b"\xff" * CARD_SIZE, "the FLASH card was not erased"


def ffs2_written(card):
    image = card.image()
    assert image != b"\xff" * CARD_SIZE and image != bytes(CARD_SIZE), "nothing was formatted"


def ftl_built(card):
    assert card.image()[:5] == b"\x13\x03CIS", card.image()[:16]


# (card, its contents, bay extra, options, exit status, check of the card afterwards)
CASES = [
    ("sram", pattern(CARD_SIZE), "", ["/E", "/ES:0", "/Y"], 0, erased),
    # The sector loop's clean-up after a failed first sector.
    ("ata", pattern(CARD_SIZE), "write_fails_at = 0\n", ["/E", "/ES:0", "/Y"], 39, untouched),
    ("sram", pattern(CARD_SIZE), "", ["/E", "/RS:0", "/DF:data.bin", "/Y"], 0, read_back),
    # /SE on an erased card: the FTL is built without the erase step.
    ("flash", b"\xff" * CARD_SIZE, "erase_block = 1K\n", ["/E", "/TL:0", "/SE", "/FS:NONE"], 0,
     ftl_built),
    # The FLASH erase and the FFS2 format, each with its progress and its reset countdown.
    ("flash", bytes(CARD_SIZE), "erase_block = 1K\n", ["/E", "/ES:0", "/Y"], 0, flash_erased),
    ("flash", bytes(CARD_SIZE), "erase_block = 1K\n", ["/E", "/FF:0", "/Y"], 0, ffs2_written),
]


def test_silent_runs_write_nothing_to_the_terminal(args):
    faults = []
    for kind, image, extra, options, status, check in CASES:
        card = Card(kind, image, extra)
        options = [o.replace("/DF:", "/DF:" + card.directory + os.sep) for o in options]
        proc = card.start(options, args.tarnex)
        try:
            if proc.wait(timeout=20) != ("exit", status):
                faults.append((options, proc.status))
            if proc.output != b"":
                faults.append((options, proc.output))
            check(card)
        finally:
            proc.close()
            card.remove()
    assert not faults, faults


if __name__ == "__main__":
    ptyrun.main([test_silent_runs_write_nothing_to_the_terminal])
