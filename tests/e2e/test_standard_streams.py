#!/usr/bin/env python3
"""Standard streams that are closed at the start, or that cannot be written.

Closed: a freshly formatted FLASH card of the bay holds a few files; commands that open
the card (/DD, /CH, /DI) run with standard output closed, with all three standard streams
closed, and with standard error closed. The card image must come out byte for byte as it
went in, with the status of the same command run with its output on the null device and
nothing on standard error where it is open; a later /DD still lists the files. (A closed
output was once taken by the card image, and the run's text was written over the card.)

Cannot be written: with standard output on /dev/full, a run that prints reports the
failed write once, on standard error, and its status is not 0: 36 ("Write failure!") where
the run would have ended with 0, its own status where it ended with an error already. A
silent run that prints nothing reports nothing.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

BAY = """[services]
level = 0x0210
sockets = 1

[socket 0]
card = flash
image = socket0.img
size = 256K
erase_block = 64K
drive = E
"""
WRITE_FAILURE = "Write failure!"
WRITE_FAILURE_STATUS = 36


class Failure(Exception):
    pass


def closed(*fds):
    def close():
        for fd in fds:
            os.close(fd)
    return close


def run(tarnex, args, env, work, **kwargs):
    kwargs.setdefault("stdin", subprocess.DEVNULL)
    kwargs.setdefault("stdout", subprocess.DEVNULL)
    kwargs.setdefault("stderr", subprocess.DEVNULL)
    try:
        return subprocess.run([tarnex] + args, env=env, cwd=work, timeout=60, **kwargs)
    except subprocess.TimeoutExpired:
        raise Failure("tarnex %s did not end" % " ".join(args))


def prepare_card(tarnex, env, work):
    source = os.path.join(work, "src")
    os.mkdir(source)
    for name, data in (("a.bin", b"a" * 100), ("b.txt", b"hello\n"), ("c.dat", b"")):
        with open(os.path.join(source, name), "wb") as fh:
            fh.write(data)
    for args in (["/FF:0", "/Y"], ["/CC:0", "/CD:src"]):
        done = run(tarnex, args, env, work, stdout=subprocess.PIPE)
        if done.returncode != 0:
            raise Failure("preparing the card: tarnex %s: status %d, %r"
                          % (" ".join(args), done.returncode, done.stdout))


def read_image(work):
    with open(os.path.join(work, "socket0.img"), "rb") as fh:
        return fh.read()


def listing(tarnex, env, work):
    done = run(tarnex, ["/DD:0", "/CD:\\SRC"], env, work, stdout=subprocess.PIPE)
    return done.returncode, done.stdout


def check_closed_streams(tarnex, env, work):
    image = read_image(work)
    before = listing(tarnex, env, work)
    if before[0] != 0 or b"TXT" not in before[1]:
        raise Failure("the prepared card does not list its files: %r" % (before,))
    commands = (["/DD:0"], ["/CH:0"], ["/DI:0"], ["/DD:0", "/CD:\\SRC"], ["/H"])
    closings = (("standard output", (1,)), ("all three standard streams", (0, 1, 2)),
                ("standard error", (2,)))
    for args in commands:
        expected = run(tarnex, args, env, work).returncode
        for what, fds in closings:
            error_open = 2 not in fds
            done = run(tarnex, args, env, work, preexec_fn=closed(*fds),
                       stderr=subprocess.PIPE if error_open else subprocess.DEVNULL)
            if error_open and done.stderr:
                raise Failure("tarnex %s with %s closed wrote to standard error: %r"
                              % (" ".join(args), what, done.stderr))
            if read_image(work) != image:
                raise Failure("tarnex %s with %s closed changed the card image"
                              % (" ".join(args), what))
            if done.returncode != expected:
                raise Failure("tarnex %s with %s closed: status %d, with its output on the "
                              "null device %d" % (" ".join(args), what, done.returncode,
                                                  expected))
    after = listing(tarnex, env, work)
    if after != before:
        raise Failure("the card lists otherwise after the runs: %r, before %r" % (after, before))


def check_unwritable_output(tarnex, env, work):
    cases = (
        # arguments, status when the output can be written, status on /dev/full
        (["/H"], 0, WRITE_FAILURE_STATUS),
        (["/DD:0"], 0, WRITE_FAILURE_STATUS),
        (["/DD:0", "/CD:MISSING"], None, None),  # an error's status is kept
        (["/DD:5"], None, None),
        (["/E", "/DD:0"], 0, 0),  # silent: nothing written, nothing to report
    )
    for args, writable_status, full_status in cases:
        good = run(tarnex, args, env, work, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if writable_status is None:
            if good.returncode == 0:
                raise Failure("tarnex %s was meant to fail: %r" % (" ".join(args), good.stdout))
            writable_status = full_status = good.returncode
        if good.returncode != writable_status or WRITE_FAILURE in good.stderr.decode("latin-1"):
            raise Failure("tarnex %s with a pipe: status %d, stderr %r"
                          % (" ".join(args), good.returncode, good.stderr))
        with open("/dev/full", "wb") as full:
            done = run(tarnex, args, env, work, stdout=full, stderr=subprocess.PIPE)
        err = done.stderr.decode("latin-1")
        reported = err.count(WRITE_FAILURE)
        if done.returncode != full_status or reported != (1 if good.stdout else 0):
            raise Failure("tarnex %s on /dev/full: status %d (expected %d), standard error %r"
                          % (" ".join(args), done.returncode, full_status, err))
        if reported and len(err.splitlines()) != 1:
            raise Failure("tarnex %s on /dev/full: more than the one report: %r"
                          % (" ".join(args), err))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tarnex", required=True)
    args = ap.parse_args()
    tarnex = os.path.abspath(args.tarnex)
    work = tempfile.mkdtemp(prefix="tarnex-streams-")
    try:
        with open(os.path.join(work, "bay.ini"), "w") as fh:
            fh.write(BAY)
        env = dict(os.environ)
        env.update(CARDBAY=os.path.join(work, "bay.ini"), XDG_DATA_HOME=os.path.join(work, "data"),
                   HOME=work, TMPDIR=work, TARNEX_TEST_CLOCK="virtual")
        env.pop("XDG_RUNTIME_DIR", None)
        prepare_card(tarnex, env, work)
        check_closed_streams(tarnex, env, work)
        check_unwritable_output(tarnex, env, work)
    except Failure as failure:
        print("FAIL: %s" % failure)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
