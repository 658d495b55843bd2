#!/usr/bin/env python3
"""The FTL format on a terminal: the erase query answered with keys, none asked with /SE,
Ctrl+C during its erase step, and FORMAT run on the same terminal once the card is free."""
import os

import ptyrun
from test_erase import (ABORTED, PROMPT, Card, assert_cursor_shown_after_hiding, break_the_loop,
                        pattern)

MIB = 1024 * 1024


def interpreter(card):
    """A stand-in for the command interpreter that tells what it was started with and
    whether it runs on the terminal with the card free; its path."""
    path = os.path.join(card.directory, "fakecmd")
    with open(path, "w") as fh:
        fh.write("#!/bin/sh\n"
                 "printf 'ARGS'; printf ' [%s]' \"$@\"; printf '\\r\\n'\n"
                 "if [ -t 0 ] && [ -t 1 ]; then printf 'ON THE TERMINAL\\r\\n'; fi\n"
                 "if flock -n '" + card.image_path + "' true; then printf 'CARD FREE\\r\\n'; fi\n")
    os.chmod(path, 0o755)
    return path


def test_answered_query_erases_builds_and_formats(args):
    card = Card("flash", bytes(4096), "erase_block = 1K\n")
    proc = card.start(["/TL:0", "/FS:NTFS"], args.tarnex, ["COMSPEC=" + interpreter(card)])
    try:
        proc.read_until(b"WARNING: ALL DATA ON THE CARD IN THE SOCKET 0 WILL BE LOST!\r\n")
        proc.read_until(PROMPT)
        proc.send(b"y")
        assert proc.read_until(b"Erasing card. Please wait...").startswith(b"Y\r\n\r\n")
        proc.read_until(b"FTL Format in progress...", timeout=15)
        ready = proc.read_until(b"FTL is ready.\r\n")
        assert b"Reset the card in the socket 0. Please wait..." in ready
        assert proc.read_until(b"ARGS [/c] [FORMAT E:]\r\nON THE TERMINAL\r\nCARD FREE\r\n")
        assert proc.wait() == ("exit", 0), proc.status
        assert_cursor_shown_after_hiding(proc.output)
        image = card.image()
        assert image[:5] == b"\x13\x03CIS", image[:16]
    finally:
        proc.close()
        card.remove()


def test_declined_query_leaves_the_card(args):
    before = pattern(4096)
    card = Card("flash", before, "erase_block = 1K\n")
    proc = card.start(["/TL:E"], args.tarnex, ["COMSPEC=" + interpreter(card)])
    try:
        proc.read_until(PROMPT)
        proc.send(b"n")
        proc.read_until(ABORTED)
        assert proc.wait() == ("exit", 41), proc.status
        assert card.image() == before
        assert b"ARGS" not in proc.output
    finally:
        proc.close()
        card.remove()


def test_skip_erase_asks_nothing(args):
    card = Card("flash", b"\xff" * 4096, "erase_block = 1K\n")
    proc = card.start(["/TL:0", "/SE", "/FS:none"], args.tarnex,
                      ["COMSPEC=" + interpreter(card)])
    try:
        proc.read_until(b"FTL is ready.\r\nPlease use FORMAT before using this card.\r\n")
        assert proc.wait() == ("exit", 0), proc.status
        assert PROMPT not in proc.output and b"Erasing" not in proc.output
        assert b"ARGS" not in proc.output
    finally:
        proc.close()
        card.remove()


def test_failed_build_is_reported_and_the_cursor_shown(args):
    card = Card("flash", b"\xff" * 4096, "erase_block = 1K\nftl_fails = yes\n")
    proc = card.start(["/TL:0", "/SE"], args.tarnex, ["COMSPEC=" + interpreter(card)])
    try:
        assert proc.wait() == ("exit", 0), proc.status
        output = proc.output
        report = output.find(b"\r\nERROR:   Error occured during FTL formatting in socket 0\r\n")
        assert report > 0, output[-160:]
        # The progress line is ended and the cursor back before the report.
        assert_cursor_shown_after_hiding(output[:report])
        assert output.endswith(b"Reset the card in the socket 0. Please wait..." +
                               b"\r" + b" " * 70 + b"\r"), output[-120:]
        assert b"ARGS" not in output
        assert card.lock_is_free()
    finally:
        proc.close()
        card.remove()


def test_ctrl_c_during_the_erase_step(args):
    size = 32 * MIB
    card = Card("flash", bytes(size), "erase_block = 64\n")
    proc = card.start(["/TL:0", "/Y"], args.tarnex, ["COMSPEC=" + interpreter(card)])
    try:
        output = break_the_loop(proc, b"  1%\b\b\b\b")
        assert output.endswith(ABORTED), output[-80:]
        assert b"FTL Format in progress" not in output
        assert b"ARGS" not in output
        assert_cursor_shown_after_hiding(output)
        after = card.image()
        erased = size - len(after.lstrip(b"\xff"))
        assert erased % 64 == 0 and 0 < erased < size, erased
        assert after[erased:] == bytes(size - erased)
    finally:
        proc.close()
        card.remove()


if __name__ == "__main__":
    ptyrun.main([test_answered_query_erases_builds_and_formats,
                 test_declined_query_leaves_the_card, test_skip_erase_asks_nothing,
                 test_failed_build_is_reported_and_the_cursor_shown,
                 test_ctrl_c_during_the_erase_step])
