#!/usr/bin/env python3
"""The print lock holds up no run for another user's file, nor for a run whose reader
does not read.

A run whose output is a pipe that nobody reads (its capacity cut to one page; /DD of a
card directory of a few hundred files) fills the pipe and then waits for it to drain; meanwhile a second run (`tarnex /H`) must end with
its whole output. When the first pipe is read at last, the first run's output arrives
complete, byte for byte as from a run that was never held up.

The lock file lives in a directory of the user's own (mode 0700), "tarnex-<uid>" in the
runtime directory ($XDG_RUNTIME_DIR), else in the temporary directory. Where that lock is
held by another process, a run waits for it (the test's own check that it holds the right
file). Anything else under those names, held by another process, must not stop a run: a
directory open to others or reached through a link, a lock file that is a link or a FIFO,
one or the other owned by another user (when the test runs as root), and a lock file
under the old shared name in the temporary directory itself.
"""
import argparse
import fcntl
import os
import shutil
import subprocess
import sys
import tempfile
import termios
import time

# A run that is not held up ends well within this; one that waits for the lock does not.
HELD_FOR = 1.0
LOCK_NAME = "TSR_STrace_Sync"
PAGE = 4096
F_SETPIPE_SZ = getattr(fcntl, "F_SETPIPE_SZ", 1031)
OTHER_UID = 65534
BAY = """[services]
level = 0x0210
sockets = 1

[socket 0]
card = flash
image = socket0.img
size = 1M
erase_block = 64K
drive = E
"""
LISTED_FILES = 300


class Failure(Exception):
    pass


def run_to_end(tarnex, args, env, work, what):
    try:
        done = subprocess.run([tarnex] + args, env=env, cwd=work, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=30)
    except subprocess.TimeoutExpired:
        raise Failure("%s: tarnex %s was held up" % (what, " ".join(args)))
    if done.returncode != 0:
        raise Failure("%s: tarnex %s ended with %d: %r" % (what, " ".join(args), done.returncode,
                                                           done.stderr))
    return done.stdout


def pending_bytes(fd):
    buf = bytearray(4)
    fcntl.ioctl(fd, termios.FIONREAD, buf)
    return int.from_bytes(buf, sys.byteorder)


def prepare_card(tarnex, env, work):
    with open(os.path.join(work, "bay.ini"), "w") as fh:
        fh.write(BAY)
    tree = os.path.join(work, "tree")
    os.mkdir(tree)
    for number in range(LISTED_FILES):
        with open(os.path.join(tree, "F%05d.TXT" % number), "wb"):
            pass
    run_to_end(tarnex, ["/FF:0", "/Y"], env, work, "formatting the card")
    run_to_end(tarnex, ["/CC:0", "/CD:tree"], env, work, "filling the card")


def check_unread_pipe(tarnex, env, work):
    prepare_card(tarnex, env, work)
    args = ["/DD:0", "/CD:\\TREE"]
    expected = run_to_end(tarnex, args, env, work, "reference run")
    help_text = run_to_end(tarnex, ["/H"], env, work, "reference run")
    if len(expected) <= 2 * PAGE:
        raise Failure("/DD prints %d bytes, too few to fill the pipe and the buffer"
                      % len(expected))
    read_end, write_end = os.pipe()
    fcntl.fcntl(write_end, F_SETPIPE_SZ, PAGE)
    first = subprocess.Popen([tarnex] + args, env=env, cwd=work, stdin=subprocess.DEVNULL,
                             stdout=write_end, stderr=subprocess.DEVNULL)
    os.close(write_end)
    try:
        deadline = time.monotonic() + 30
        while pending_bytes(read_end) < PAGE:
            if first.poll() is not None or time.monotonic() > deadline:
                raise Failure("the first run did not fill its pipe (status %r)" % first.poll())
            time.sleep(0.02)
        second = run_to_end(tarnex, ["/H"], env, work, "while another run's pipe is full")
        if second != help_text:
            raise Failure("the second run printed %r" % second[:200])
        got = b""
        while True:
            chunk = os.read(read_end, 65536)
            if not chunk:
                break
            got += chunk
        if first.wait(timeout=30) != 0:
            raise Failure("the first run ended with %d" % first.returncode)
        if got != expected:
            raise Failure("the first run's output arrived otherwise: %d bytes of %d"
                          % (len(got), len(expected)))
    finally:
        if first.poll() is None:
            first.kill()
            first.wait()
        os.close(read_end)


class HeldFile:
    """A lock file (made if missing, never through a link) held by this process."""

    def __init__(self, path):
        self.fd = os.open(path, os.O_RDWR | os.O_CREAT | os.O_NOFOLLOW, 0o666)
        fcntl.flock(self.fd, fcntl.LOCK_EX)

    def release(self):
        os.close(self.fd)


def plant(case, base):
    """Lays out one case under `base` (the temporary directory of the run); returns the
    file this process holds and whether the run must wait for it."""
    uid = os.geteuid()
    lock_dir = os.path.join(base, "tarnex-%d" % uid)
    elsewhere = os.path.join(base, "elsewhere")
    if case in ("own", "open directory", "link as lock file", "fifo as lock file",
                "file of another user"):
        os.mkdir(lock_dir, 0o700)
    if case == "own":
        return HeldFile(os.path.join(lock_dir, LOCK_NAME)), True
    if case == "open directory":
        os.chmod(lock_dir, 0o755)
        return HeldFile(os.path.join(lock_dir, LOCK_NAME)), False
    if case == "directory through a link":
        os.mkdir(elsewhere, 0o700)
        os.symlink(elsewhere, lock_dir)
        return HeldFile(os.path.join(elsewhere, LOCK_NAME)), False
    if case == "link as lock file":
        held = HeldFile(os.path.join(base, "target"))
        os.symlink(os.path.join(base, "target"), os.path.join(lock_dir, LOCK_NAME))
        return held, False
    if case == "fifo as lock file":
        os.mkfifo(os.path.join(lock_dir, LOCK_NAME), 0o600)
        return None, False
    if case == "file of another user":
        held = HeldFile(os.path.join(lock_dir, LOCK_NAME))
        os.chown(os.path.join(lock_dir, LOCK_NAME), OTHER_UID, OTHER_UID)
        return held, False
    if case == "directory of another user":
        os.mkdir(lock_dir, 0o700)
        held = HeldFile(os.path.join(lock_dir, LOCK_NAME))
        os.chown(lock_dir, OTHER_UID, OTHER_UID)
        return held, False
    if case == "shared name in the temporary directory":
        held = HeldFile(os.path.join(base, LOCK_NAME))
        os.chmod(os.path.join(base, LOCK_NAME), 0o666)
        return held, False
    raise AssertionError(case)


def check_planted(tarnex, env, work):
    cases = ["own", "open directory", "directory through a link", "link as lock file",
             "fifo as lock file", "shared name in the temporary directory"]
    if os.geteuid() == 0:
        cases += ["file of another user", "directory of another user"]
    help_text = run_to_end(tarnex, ["/H"], env, work, "reference run")
    for number, case in enumerate(cases):
        base = os.path.join(work, "tmp%d" % number)
        os.mkdir(base)
        case_env = dict(env, TMPDIR=base)
        held, waits = plant(case, base)
        run = subprocess.Popen([tarnex, "/H"], env=case_env, cwd=work,
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
        try:
            if waits:
                try:
                    run.wait(timeout=HELD_FOR)
                    raise Failure("%s: the run did not wait for the held lock" % case)
                except subprocess.TimeoutExpired:
                    pass
                held.release()
                held = None
            try:
                out, err = run.communicate(timeout=30)
            except subprocess.TimeoutExpired:
                raise Failure("%s: the run was held up" % case)
            if run.returncode != 0 or out != help_text:
                raise Failure("%s: status %d, stdout %r, stderr %r"
                              % (case, run.returncode, out[:200], err))
        finally:
            if run.poll() is None:
                run.kill()
                run.wait()
            if held is not None:
                held.release()

    # The runtime directory is preferred: a lock held in the temporary directory is
    # another lock then.
    base = os.path.join(work, "tmp-runtime")
    runtime = os.path.join(work, "runtime")
    os.mkdir(base)
    os.mkdir(runtime, 0o700)
    held, _ = plant("own", base)
    try:
        out = run_to_end(tarnex, ["/H"], dict(env, TMPDIR=base, XDG_RUNTIME_DIR=runtime), work,
                         "runtime directory set")
        if out != help_text or not os.path.isdir(os.path.join(runtime, "tarnex-%d"
                                                              % os.geteuid())):
            raise Failure("runtime directory set: the lock was not made there")
    finally:
        held.release()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tarnex", required=True)
    args = ap.parse_args()
    tarnex = os.path.abspath(args.tarnex)
    work = tempfile.mkdtemp(prefix="tarnex-holdups-")
    try:
        env = dict(os.environ)
        env.pop("XDG_RUNTIME_DIR", None)
        env.update(CARDBAY=os.path.join(work, "bay.ini"), XDG_DATA_HOME=os.path.join(work, "data"),
                   HOME=work, TMPDIR=work, TERM="dumb", TARNEX_TEST_CLOCK="virtual")
        check_unread_pipe(tarnex, env, work)
        check_planted(tarnex, env, work)
    except Failure as failure:
        print("FAIL: %s" % failure)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
