#!/usr/bin/env python3
"""tarnex writing into a pipe whose reader has gone must end normally, not by a signal.

Runs `tarnex /UH` (long output, printed during parsing before any card is touched) with
standard output a pipe whose read end is closed before the child writes a byte, and
expects exit status 0.

With --wine the Windows build runs under wine (tarnex.exe given by --tarnex or as the value
of --wine), in the prefix named by --wineprefix (made by wineprefix.py), else in one made
for this run.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

import wineprefix


def main() -> int:
    ap = argparse.ArgumentParser()
    ap.add_argument("--tarnex")
    ap.add_argument("--wine", nargs="?", const="", default=None, metavar="TARNEX_EXE")
    ap.add_argument("--wineprefix")
    a = ap.parse_args()
    if not (a.tarnex or a.wine):
        ap.error("the program is missing: --tarnex, or --wine with tarnex.exe")

    work = tempfile.mkdtemp(prefix="tarnex-pipe-")
    own_prefix = None
    try:
        env = dict(os.environ)
        env.pop("CARDBAY", None)
        env["XDG_DATA_HOME"] = os.path.join(work, "data")
        env["HOME"] = work
        if a.wine is None:
            env["TMPDIR"] = work
            env.pop("XDG_RUNTIME_DIR", None)  # the print lock's directory would be there
            program = [os.path.abspath(a.tarnex)]
        else:
            prefix = a.wineprefix
            if prefix is None:
                own_prefix = prefix = os.path.join(work, "prefix")
                wineprefix.setup(prefix)
            env = wineprefix.wine_environment(os.path.abspath(prefix), env)
            env["LOCALAPPDATA"] = wineprefix.windows_path(os.path.join(work, "data"))
            program = ["wine", os.path.abspath(a.wine or a.tarnex)]
        return run(program, work, env)
    finally:
        if own_prefix is not None:
            wineprefix.cleanup(own_prefix)
        shutil.rmtree(work, ignore_errors=True)


def run(program, work, env) -> int:
    failures = []
    for args in (["/UH"], ["/H"], []):
        read_end, write_end = os.pipe()
        os.close(read_end)  # nobody will ever read: every write fails with EPIPE
        try:
            proc = subprocess.run(program + args, cwd=work, env=env,
                                  stdin=subprocess.DEVNULL, stdout=write_end,
                                  stderr=subprocess.PIPE, timeout=60,
                                  restore_signals=True)
        finally:
            os.close(write_end)
        if proc.returncode < 0:
            failures.append("%s: ended by signal %d" % (args, -proc.returncode))
        elif proc.returncode != 0:
            failures.append("%s: exit status %d, expected 0; stderr: %r"
                            % (args, proc.returncode, proc.stderr))
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
