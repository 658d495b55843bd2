#!/usr/bin/env python3
"""Two tarnex processes printing at once: a formatted print holds the print lock.

The first `tarnex /H` runs on a pseudo-terminal of two rows, so it pauses with "-- MORE --"
after the banner's first line, in the middle of that formatted print. A second `tarnex /H`,
its output a pipe, must wait at its own banner meanwhile instead of ending. When the first
is killed while it holds the lock, the lock passes on (on Windows the mutex is abandoned)
and the second ends normally with the whole usage text.

With --wine the Windows build runs under wine (tarnex.exe given by --tarnex or as the value
of --wine), in the prefix named by --wineprefix (made by wineprefix.py), else in one made
for this run.
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import wineprefix
from test_card_lock import Failure, Terminal, console_text, start_on_terminal

PROMPT = "-- MORE --"
BANNER = "TARNEX/Windows NT Version 7.00 - Release 27-Sep-2007\r\n"
# A run that is not held up ends well within this (a few hundredths of a second natively,
# a few tenths under wine); one that waits for the lock does not.
HELD_FOR = 1.0


def run(program, env, work):
    pid, master = start_on_terminal(program + ["/H"], env, rows=2, cols=80)
    first = Terminal(master)
    second = None
    try:
        first.wait_for(lambda: PROMPT in console_text(first.output), 30, "the first pause")
        if re.search(r"Utility for PC Card", console_text(first.output)):
            raise Failure("the first run paused after its banner, not inside it: %r"
                          % first.output)
        second = subprocess.Popen(program + ["/H"], env=env, cwd=work,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE)
        try:
            second.wait(timeout=HELD_FOR)
            raise Failure("the second run ended (status %d) while the first held the print "
                          "lock" % second.returncode)
        except subprocess.TimeoutExpired:
            pass

        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        pid = None
        try:
            out, err = second.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            raise Failure("the second run still waits after the first was killed")
        if second.returncode != 0 or not out.decode("latin-1").startswith(BANNER):
            raise Failure("second run: status %d, stdout %r, stderr %r"
                          % (second.returncode, out[:200], err))
    finally:
        if pid is not None:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
        if second is not None and second.poll() is None:
            second.kill()
            second.wait()
        os.close(master)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tarnex")
    ap.add_argument("--wine", nargs="?", const="", default=None, metavar="TARNEX_EXE")
    ap.add_argument("--wineprefix")
    args = ap.parse_args()
    if not (args.tarnex or args.wine):
        ap.error("the program is missing: --tarnex, or --wine with tarnex.exe")
    work = tempfile.mkdtemp(prefix="tarnex-print-lock-")
    own_prefix = None
    try:
        env = dict(os.environ)
        env.pop("CARDBAY", None)
        env.update(XDG_DATA_HOME=os.path.join(work, "data"), HOME=work, TERM="dumb")
        if args.wine is None:
            env["TMPDIR"] = work  # both runs share this lock directory and no other
            env.pop("XDG_RUNTIME_DIR", None)
            program = [os.path.abspath(args.tarnex)]
        else:
            prefix = args.wineprefix
            if prefix is None:
                own_prefix = prefix = os.path.join(work, "prefix")
                wineprefix.setup(prefix)
            env = wineprefix.wine_environment(os.path.abspath(prefix), env)
            env["LOCALAPPDATA"] = wineprefix.windows_path(os.path.join(work, "data"))
            program = [shutil.which("wine"), os.path.abspath(args.wine or args.tarnex)]
        run(program, env, work)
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
