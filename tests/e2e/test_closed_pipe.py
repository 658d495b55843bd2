#!/usr/bin/env python3
"""tarnex writing into a pipe whose reader has gone must end normally, not by a signal.

Runs `tarnex /UH` (long output, printed during parsing before any card is touched) with
standard output a pipe whose read end is closed before the child writes a byte, and
expects exit status 0.
"""
import argparse
import os
import subprocess
import sys
import tempfile


def main() -> int:
    ap = argparse.ArgumentParser()
    ap.add_argument("--tarnex", required=True)
    a = ap.parse_args()

    work = tempfile.mkdtemp(prefix="tarnex-pipe-")
    env = dict(os.environ)
    env.pop("CARDBAY", None)
    env["XDG_DATA_HOME"] = os.path.join(work, "data")
    env["HOME"] = work
    env["TMPDIR"] = work

    failures = []
    for args in (["/UH"], ["/H"], []):
        read_end, write_end = os.pipe()
        os.close(read_end)  # nobody will ever read: every write fails with EPIPE
        try:
            proc = subprocess.run([a.tarnex] + args, cwd=work, env=env,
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
