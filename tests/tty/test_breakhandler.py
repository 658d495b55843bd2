#!/usr/bin/env python3
"""The break handler: while registered, Ctrl+C (and termination or hang-up) only sets the
flag and the program ends normally; once unregistered, Ctrl+C ends the process again."""
import os
import signal

import ptyrun


def run_break(args, deliver):
    proc = ptyrun.PtyProcess([args.probe, "break"])
    try:
        proc.read_until(b"ARMED\r\n")
        deliver(proc)
        proc.read_until(b"BREAK SEEN\r\n", timeout=3)
        assert proc.wait() == ("exit", 0), proc.status
    finally:
        proc.close()


def test_ctrl_c_from_the_terminal(args):
    run_break(args, lambda proc: proc.send(b"\x03"))


def test_termination_request(args):
    run_break(args, lambda proc: os.kill(proc.pid, signal.SIGTERM))


def test_hang_up(args):
    run_break(args, lambda proc: os.kill(proc.pid, signal.SIGHUP))


def test_unregistered_handler_gives_ctrl_c_back(args):
    proc = ptyrun.PtyProcess([args.probe, "disarmed"])
    try:
        proc.read_until(b"DISARMED\r\n")
        proc.send(b"\x03")
        assert proc.wait() == ("signal", signal.SIGINT), proc.status
        assert b"SURVIVED" not in proc.output
    finally:
        proc.close()


if __name__ == "__main__":
    ptyrun.main([test_ctrl_c_from_the_terminal, test_termination_request, test_hang_up,
                 test_unregistered_handler_gives_ctrl_c_back])
