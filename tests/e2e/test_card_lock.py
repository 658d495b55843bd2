#!/usr/bin/env python3
"""Two tarnex processes on one card.

The first `tarnex /FC:0` runs on a pseudo-terminal of two rows, so it pauses with
"-- MORE --" after every line; the earlier pauses are answered until it stops right after
"Card in the socket 0 was reset.", where its volume is still open and locked. A second
`tarnex /FC:0`, its output a pipe, must then be refused with message 33 and status 33.
A key lets the first one finish with status 0, after which the card is free again.

With --wine the Windows build runs under wine (tarnex.exe given by --tarnex or as the value
of --wine), in the prefix named by --wineprefix (made by wineprefix.py), else in one made
for this run. There the print mutex is one object for the whole session, so a first run
paused inside a print would hold up the second one's banner: the first run is instead
`tarnex /ES:0`, which holds the card while it waits at "Proceed with Erase?" outside any
print. The second `tarnex /FC:0` must be refused with message 33; the answer N ends the
first with status 41, and a third `tarnex /FC:0` then resets the card.
"""
import argparse
import fcntl
import os
import pty
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

import wineprefix

BAY = """[services]
level = 0x0210
sockets = 1

[socket 0]
card = flash
image = socket0.img
size = 128K
erase_block = 64K
drive = E
"""
RESET_TEXT = b"Card in the socket 0 was reset."
PROMPT = b"-- MORE --"
HEAD = ("TARNEX/Windows NT Version 7.00 - Release 27-Sep-2007\r\n"
        "Utility for PC Card storage cards: ATA, SRAM and linear FLASH.\r\n"
        "\r\n"
        "Detect Card Services Level 2.10\r\n")
REFUSED = HEAD + "\r\nERROR:   Card in the drive 'E' is used by another procces.\r\n"
ERASE_QUERY = "Proceed with Erase?"
ABORTED = "Operation aborted by user."
CLEAR = "\r" + " " * 70 + "\r"
RESET = HEAD + CLEAR + "Reset the card in the socket 0. Please wait..." + CLEAR + \
    "\r\nCard in the socket 0 was reset.\r\n"


class Failure(Exception):
    pass


def start_on_terminal(argv, env, rows, cols):
    pid, master = pty.fork()
    if pid == 0:
        try:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
            # Pass the program's bytes through unchanged: its line ends are CR LF already.
            attrs = termios.tcgetattr(0)
            attrs[1] &= ~termios.OPOST
            termios.tcsetattr(0, termios.TCSANOW, attrs)
            os.execve(argv[0], argv, env)
        finally:
            os._exit(127)
    return pid, master


class Terminal:
    def __init__(self, master):
        self.master = master
        self.output = b""

    def read_for(self, seconds):
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            ready, _, _ = select.select([self.master], [], [], left)
            if not ready:
                return
            try:
                data = os.read(self.master, 4096)
            except OSError:
                return
            if not data:
                return
            self.output += data

    def wait_for(self, predicate, seconds, what):
        end = time.monotonic() + seconds
        while not predicate():
            if time.monotonic() > end:
                raise Failure("timed out waiting for %s; output so far: %r" % (what, self.output))
            self.read_for(0.1)

    def reading_keys(self):
        # The pause reads its key without line buffering; a key sent while the terminal is
        # still in line mode could wait for a line end that never comes.
        return not (termios.tcgetattr(self.master)[3] & termios.ICANON)

    def press_key(self):
        self.wait_for(self.reading_keys, 10, "the pause to read keys")
        os.write(self.master, b" ")


def run_piped(program, env, work):
    try:
        return subprocess.run(program + ["/FC:0"], env=env, cwd=work, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=60)
    except subprocess.TimeoutExpired as expired:
        raise Failure("tarnex /FC:0 with its output a pipe did not end: %r" % expired.stdout)


def wait_exit(pid, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            return status
        time.sleep(0.05)
    raise Failure("the first tarnex did not end")


def run(tarnex, work):
    with open(os.path.join(work, "bay.ini"), "w") as fh:
        fh.write(BAY)
    env = dict(os.environ)
    env.update(CARDBAY=os.path.join(work, "bay.ini"), XDG_DATA_HOME=os.path.join(work, "data"),
               HOME=work, TMPDIR=work, TERM="dumb", TARNEX_TEST_CLOCK="virtual")
    env.pop("XDG_RUNTIME_DIR", None)  # the print lock's directory would be there

    pid, master = start_on_terminal([tarnex, "/FC:0"], env, rows=2, cols=80)
    first = Terminal(master)
    try:
        answered = 0
        while True:
            first.wait_for(lambda: first.output.count(PROMPT) > answered, 20, "a pause")
            text = first.output
            if RESET_TEXT in text and text.rfind(PROMPT) > text.find(RESET_TEXT):
                break
            first.press_key()
            answered += 1

        # The first run waits at its pause inside a formatted print, which keeps the print
        # lock of the temp directory; the second run gets a temp directory of its own so
        # that only the card lock stands between the two.
        second_tmp = os.path.join(work, "second-tmp")
        os.mkdir(second_tmp)
        second = run_piped([tarnex], dict(env, TMPDIR=second_tmp), work)
        if second.returncode != 33:
            raise Failure("second tarnex: status %d, expected 33; stdout %r"
                          % (second.returncode, second.stdout))
        if second.stdout.decode("latin-1") != REFUSED:
            raise Failure("second tarnex printed %r, expected %r" % (second.stdout, REFUSED))

        first.press_key()
        status = wait_exit(pid, 20)
        pid = None
        first.read_for(0.2)
        if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
            raise Failure("first tarnex ended with wait status %#x, expected exit 0" % status)
        shown = first.output.decode("latin-1")
        # Undo the pauses: each prompt is erased with CR, blanks and CR on the same line.
        erased = "\r" + " " * len(PROMPT) + "\r"
        shown = shown.replace(PROMPT.decode() + erased, "")
        if shown != RESET:
            raise Failure("first tarnex printed %r, expected %r" % (shown, RESET))

        third = run_piped([tarnex], env, work)
        if third.returncode != 0 or third.stdout.decode("latin-1") != RESET:
            raise Failure("after the first ended the card was not free: status %d, %r"
                          % (third.returncode, third.stdout))
    finally:
        if pid is not None:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
        os.close(master)


def console_text(output):
    """What a wine console on a terminal shows, as text: it draws with cursor sequences,
    and a step to the right stands for blanks."""
    text = output.decode("latin-1")
    text = re.sub(r"\x1b\][^\x07]*\x07", "", text)  # window title
    text = re.sub(r"\x1b\[(\d*)C", lambda step: " " * int(step.group(1) or 1), text)
    return re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", text)


def run_wine(exe, prefix, work):
    with open(os.path.join(work, "bay.ini"), "w") as fh:
        fh.write(BAY)
    env = wineprefix.wine_environment(prefix)
    env.update(CARDBAY=wineprefix.windows_path(os.path.join(work, "bay.ini")),
               LOCALAPPDATA=wineprefix.windows_path(os.path.join(work, "data")), HOME=work,
               TARNEX_TEST_CLOCK="virtual")
    wine = [shutil.which("wine"), exe]

    pid, master = start_on_terminal(wine + ["/ES:0"], env, rows=25, cols=80)
    first = Terminal(master)
    try:
        first.wait_for(lambda: ERASE_QUERY in console_text(first.output), 30, "the erase query")
        second = run_piped(wine, env, work)
        if second.returncode != 33:
            raise Failure("second tarnex: status %d, expected 33; stdout %r"
                          % (second.returncode, second.stdout))
        if second.stdout.decode("latin-1") != REFUSED:
            raise Failure("second tarnex printed %r, expected %r" % (second.stdout, REFUSED))

        os.write(master, b"n")
        status = wait_exit(pid, 30)
        pid = None
        first.read_for(0.2)
        if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 41:
            raise Failure("first tarnex ended with wait status %#x, expected exit 41" % status)
        if ABORTED not in console_text(first.output):
            raise Failure("first tarnex did not report the declined erase: %r" % first.output)

        third = run_piped(wine, env, work)
        if third.returncode != 0 or third.stdout.decode("latin-1") != RESET:
            raise Failure("after the first ended the card was not free: status %d, %r"
                          % (third.returncode, third.stdout))
    finally:
        if pid is not None:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
        os.close(master)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tarnex")
    ap.add_argument("--wine", nargs="?", const="", default=None, metavar="TARNEX_EXE")
    ap.add_argument("--wineprefix")
    args = ap.parse_args()
    if not (args.tarnex or args.wine):
        ap.error("the program is missing: --tarnex, or --wine with tarnex.exe")
    work = tempfile.mkdtemp(prefix="tarnex-lock-")
    own_prefix = None
    try:
        if args.wine is None:
            run(os.path.abspath(args.tarnex), work)
        else:
            prefix = args.wineprefix
            if prefix is None:
                own_prefix = prefix = os.path.join(work, "prefix")
                wineprefix.setup(prefix)
            run_wine(os.path.abspath(args.wine or args.tarnex), os.path.abspath(prefix), work)
    except Failure as failure:
        print("FAIL: %s" % failure)
        return 1
    finally:
        if own_prefix is not None:
            wineprefix.cleanup(own_prefix)
        shutil.rmtree(work, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
