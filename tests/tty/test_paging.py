#!/usr/bin/env python3
"""Paging on a terminal: "-- MORE --" after rows - 1 line feeds, erased by any key
(an arrow key too, taken as one key), and no paging when the output is redirected."""
import os
import signal
import termios
import time

import ptyrun

PROMPT = b"-- MORE --"
ERASE = b"\r" + b" " * len(PROMPT) + b"\r"


def press(proc, key):
    """Presses a key at the prompt. The prompt is written just before the read starts; a
    key arriving in between would be type-ahead, echoed by the terminal itself. The read
    has started once the program has switched the terminal's echo off."""
    deadline = time.monotonic() + 10
    while proc.modes() & termios.ECHO:
        assert time.monotonic() < deadline, "the program never started reading keys"
        time.sleep(0.002)
    proc.send(key)


def lines(first, last):
    return b"".join(b"line %02d\r\n" % i for i in range(first, last + 1))


def test_pauses_after_each_screenful(args):
    proc = ptyrun.PtyProcess([args.probe, "lines", "30"], rows=10)
    try:
        page = proc.read_until(PROMPT)
        assert page == lines(1, 9) + PROMPT, page
        assert proc.read_quietly(0.4) == b"", "output went on without a key"

        press(proc, b"\x1b[A")  # up arrow: one key, one page
        page = proc.read_until(PROMPT)
        assert page == ERASE + lines(10, 18) + PROMPT, page
        assert proc.read_quietly(0.4) == b"", "the arrow key counted as more than one key"

        press(proc, b"x")
        page = proc.read_until(PROMPT)
        assert page == ERASE + lines(19, 27) + PROMPT, page

        press(proc, b"\x1bOP")  # F1
        rest = proc.read_until(b"DONE\r\n")
        assert rest == ERASE + lines(28, 30) + b"DONE\r\n", rest
        assert proc.wait() == ("exit", 0), proc.status
        assert b"x" not in proc.output.replace(b"\x1b", b""), "a key was echoed"
    finally:
        proc.close()


def test_page_follows_the_window_height(args):
    proc = ptyrun.PtyProcess([args.probe, "lines", "12"], rows=5)
    try:
        assert proc.read_until(PROMPT) == lines(1, 4) + PROMPT
        press(proc, b" ")
        assert proc.read_until(PROMPT) == ERASE + lines(5, 8) + PROMPT
        press(proc, b"\r")
        assert proc.read_until(PROMPT) == ERASE + lines(9, 12) + PROMPT
        press(proc, b"q")
        assert proc.read_until(b"DONE\r\n") == ERASE + b"DONE\r\n"
        assert proc.wait() == ("exit", 0), proc.status
    finally:
        proc.close()


def test_tarnex_extended_usage_pauses(args):
    proc = ptyrun.PtyProcess([args.tarnex, "/UH"], rows=10)
    try:
        page = proc.read_until(PROMPT)
        assert page.count(b"\n") == 9, page
        assert page.count(b"\r\n") == 9, page
        assert proc.read_quietly(0.4) == b"", "output went on without a key"
        pages = 1
        while True:
            press(proc, b"\x1b[B")  # down arrow
            try:
                page = proc.read_until(PROMPT, timeout=3)
            except AssertionError:
                break
            assert page.startswith(ERASE), page
            assert page.count(b"\n") == 9, page
            pages += 1
        assert pages >= 3, "the extended usage should span several screens"
        assert proc.wait() == ("exit", 0), proc.status
    finally:
        proc.close()


def test_redirected_output_is_never_paused(args):
    read_end, write_end = os.pipe()
    proc = ptyrun.PtyProcess([args.probe, "lines", "30"], rows=10, stdout_fd=write_end)
    os.close(write_end)
    try:
        status = proc.wait()
        data = b""
        while True:
            chunk = os.read(read_end, 65536)
            if not chunk:
                break
            data += chunk
        assert status == ("exit", 0), status
        assert data == lines(1, 30) + b"DONE\r\n", data
        assert PROMPT not in proc.output
    finally:
        os.close(read_end)
        proc.close()


def test_ctrl_c_at_the_pause_leaves_the_terminal_usable(args):
    proc = ptyrun.PtyProcess([args.probe, "lines", "30"], rows=10)
    try:
        proc.read_until(PROMPT)
        press(proc, b"\x03")
        assert proc.wait() == ("signal", signal.SIGINT), proc.status
        modes = proc.modes()
        assert modes & termios.ECHO and modes & termios.ICANON, "terminal left in key mode"
    finally:
        proc.close()


if __name__ == "__main__":
    ptyrun.main([test_pauses_after_each_screenful, test_page_follows_the_window_height,
                 test_tarnex_extended_usage_pauses, test_redirected_output_is_never_paused,
                 test_ctrl_c_at_the_pause_leaves_the_terminal_usable])
