#!/usr/bin/env python3
"""The Yes/No query on a terminal: type-ahead is discarded, keys outside the allowed ones
are ignored without output, the answer is echoed with two line feeds, Ctrl+C at the query
ends the process (leaving the terminal as it was), and without a terminal the answer is
N at once."""
import signal
import termios

import ptyrun

PROMPT = b"Continue?"


def start_query(args, *mode):
    proc = ptyrun.PtyProcess([args.probe, "ask"] + list(mode))
    proc.read_until(b"READY\r\n")
    return proc


def assert_terminal_restored(proc):
    modes = proc.modes()
    assert modes & termios.ECHO, "echo left off"
    assert modes & termios.ICANON, "line mode left off"


def test_other_keys_and_type_ahead_are_ignored(args):
    proc = start_query(args, "typeahead")
    try:
        proc.send(b"y")  # before the prompt: type-ahead, discarded
        proc.read_until(PROMPT)
        assert proc.read_quietly(0.3) == b"", "the type-ahead answered the query"
        proc.send(b"x")
        proc.send(b"\x1b[B")  # down arrow
        proc.send(b"7")
        assert proc.read_quietly(0.4) == b"", "an ignored key produced output"
        proc.send(b"n")
        assert proc.read_until(b"ANSWER=N\r\n") == b"N\r\n\r\nANSWER=N\r\n"
        assert proc.wait() == ("exit", 0), proc.status
        assert_terminal_restored(proc)
    finally:
        proc.close()


def test_answer_is_upper_cased_and_echoed(args):
    proc = start_query(args)
    try:
        proc.read_until(PROMPT)
        proc.send(b"y")
        assert proc.read_until(b"ANSWER=Y\r\n") == b"Y\r\n\r\nANSWER=Y\r\n"
        assert proc.wait() == ("exit", 0), proc.status
        assert_terminal_restored(proc)
    finally:
        proc.close()


def test_ctrl_c_at_the_query_ends_the_process(args):
    proc = start_query(args)
    try:
        proc.read_until(PROMPT)
        proc.send(b"\x03")  # the terminal turns it into SIGINT
        assert proc.wait() == ("signal", signal.SIGINT), proc.status
        assert b"ANSWER" not in proc.output
        assert_terminal_restored(proc)
    finally:
        proc.close()


def test_without_a_terminal_the_answer_is_no(args):
    status, out = ptyrun.run_without_terminal([args.probe, "ask"])
    assert status == 0, status
    assert out == b"READY\r\nContinue?N\r\n\r\nANSWER=N\r\n", out


if __name__ == "__main__":
    ptyrun.main([test_other_keys_and_type_ahead_are_ignored,
                 test_answer_is_upper_cased_and_echoed,
                 test_ctrl_c_at_the_query_ends_the_process,
                 test_without_a_terminal_the_answer_is_no])
