#!/usr/bin/env python3
"""/CF over FIFOs and a socket where card files go, run silent (/E answers every question
with yes): nothing is printed, the run ends with status 0 instead of waiting for a reader,
the FIFOs and the socket stay unopened and the plain files are copied.

The card, the bay and the host tree are those of the golden case
cases/cf-special-files-in-target, which shows the same run with /Y and its lines.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

import hosttree
import run_case

CASE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cases",
                    "cf-special-files-in-target")


def main() -> int:
    ap = argparse.ArgumentParser()
    ap.add_argument("--tarnex", required=True)
    ap.add_argument("--ffs2-image", required=True)
    a = ap.parse_args()
    work = tempfile.mkdtemp(prefix="tarnex-special-")
    try:
        run_case.prepare(CASE, work, a.ffs2_image)
        env = dict(os.environ, CARDBAY=os.path.join(work, "bay.ini"),
                   XDG_DATA_HOME=os.path.join(work, "data"), HOME=work,
                   TARNEX_TEST_CLOCK="virtual")
        # The timeout only guards against the wait this test is about.
        proc = subprocess.run([os.path.abspath(a.tarnex), "/E", "/CF:0", "/CD:out"], cwd=work,
                              env=env, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=60, start_new_session=True)
        ok = True
        if proc.returncode != 0 or proc.stdout or proc.stderr:
            print("status %d, output %r %r" % (proc.returncode, proc.stdout, proc.stderr))
            ok = False
        with open(os.path.join(CASE, "expect-tree")) as fh:
            want = hosttree.parse(fh.read())
        got = hosttree.read(work, hosttree.top_directories(want))
        ok &= run_case.compare("host tree", hosttree.render(want), hosttree.render(got, like=want))
        return 0 if ok else 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
