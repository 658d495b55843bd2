#!/usr/bin/env python3
"""Keystrokes from the terminal: read without echo and without Enter; escape sequences
of arrows and function keys are one extended key with the PC code; a lone Esc is 0x1B;
a waiting key is reported without being consumed."""
import ptyrun

# What the terminal sends, and the key the program must see.
KEYS = [
    (b"a", b"0061"),
    (b"\r", b"000D"),
    (b"\x1b[A", b"E048"),
    (b"\x1b[B", b"E050"),
    (b"\x1b[D", b"E04B"),
    (b"\x1b[C", b"E04D"),
    (b"\x1b[H", b"E047"),
    (b"\x1b[F", b"E04F"),
    (b"\x1b[5~", b"E049"),
    (b"\x1b[6~", b"E051"),
    (b"\x1b[2~", b"E052"),
    (b"\x1b[3~", b"E053"),
    (b"\x1bOP", b"003B"),
    (b"\x1b[15~", b"003F"),
    (b"\x1b[21~", b"0044"),
    (b"\x1b", b"001B"),
]


def test_keys_one_by_one(args):
    proc = ptyrun.PtyProcess([args.probe, "keys", str(len(KEYS))], rows=50)
    try:
        proc.read_until(b"READY\r\n")
        for sent, code in KEYS:
            proc.send(sent)
            shown = proc.read_until(b"\r\n")
            assert shown == b"KEY=" + code + b"\r\n", (sent, shown)
        assert proc.wait() == ("exit", 0), proc.status
    finally:
        proc.close()


def test_waiting_key_is_not_consumed(args):
    proc = ptyrun.PtyProcess([args.probe, "waiting", "key"])
    try:
        proc.read_until(b"READY\r\n")
        proc.send(b"k")  # type-ahead (which the terminal echoes: no read is open yet)
        proc.read_until(b"WAITING=")
        out = proc.read_until(b"WAITING=0\r\n")
        assert out == b"1,1\r\nKEY=006B\r\nWAITING=0\r\n", out
        assert proc.wait() == ("exit", 0), proc.status
    finally:
        proc.close()


def test_no_key_waiting(args):
    proc = ptyrun.PtyProcess([args.probe, "waiting"])
    try:
        proc.read_until(b"READY\r\n")
        assert proc.read_until(b"WAITING=0\r\n") == b"WAITING=0,0\r\nWAITING=0\r\n"
        assert proc.wait() == ("exit", 0), proc.status
    finally:
        proc.close()


def test_cursor_only_on_a_terminal(args):
    proc = ptyrun.PtyProcess([args.probe, "cursor"])
    try:
        out = proc.read_until(b"CURSOR=1,1,1,0\r\n")
        assert b"\x1b[?25l" in out and b"\x1b[?25h" in out, out
        assert proc.wait() == ("exit", 0), proc.status
    finally:
        proc.close()
    status, out = ptyrun.run_without_terminal([args.probe, "cursor"])
    assert status == 0 and out == b"\r\nCURSOR=0,0,0,0\r\n", (status, out)


def test_cursor_left_alone_when_silent(args):
    proc = ptyrun.PtyProcess([args.probe, "cursor", "silent"])
    try:
        assert proc.wait() == ("exit", 0), proc.status
        assert proc.output == b"\r\nCURSOR=0,0,0,0\r\n", proc.output
    finally:
        proc.close()


if __name__ == "__main__":
    ptyrun.main([test_keys_one_by_one, test_waiting_key_is_not_consumed, test_no_key_waiting,
                 test_cursor_only_on_a_terminal, test_cursor_left_alone_when_silent])
