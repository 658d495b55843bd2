#!/usr/bin/env python3
"""A run ended by SIGINT, SIGTERM or SIGHUP, with its output in a file, still writes all
the output it had made, and ends by that signal as it did before.

- `tarnex /ES:0 /Y` (erase a FLASH card) is ended during the reset countdown (the real
  clock; the countdown sleeps): the log must be the start of a whole run's log, through
  the countdown's first line.
- `tarnex /CC:0 /CD:tree` of a tree of many small files is ended halfway: every file on
  the card (listed by /DD afterwards) must be in the log as "Copied", save the one whose
  copy the signal broke off, which must be the last one the log shows "Copying...".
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

BAY = """[services]
level = 0x0210
sockets = 1
trace = calls.log

[socket 0]
card = flash
image = socket0.img
size = 4M
erase_block = 64K
drive = E
"""
COUNTDOWN_START = "Wait 5 seconds..."
FILES = 3000
COPYING = re.compile(r"^'tree/(.*)'\. Copying\.\.\.\r$")
COPIED = re.compile(r"^'(.*)'\. Copied\r$")


class Failure(Exception):
    pass


def run(tarnex, args, env, work):
    done = subprocess.run([tarnex] + args, env=env, cwd=work, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=120)
    if done.returncode != 0:
        raise Failure("tarnex %s: status %d, %r" % (" ".join(args), done.returncode,
                                                    done.stdout[-300:]))
    return done.stdout.decode("latin-1")


def state_of(pid):
    with open("/proc/%d/stat" % pid) as fh:
        return fh.read().rsplit(")", 1)[1].split()[0]


def wait_until(condition, process, what):
    deadline = time.monotonic() + 60
    while not condition():
        if process.poll() is not None:
            raise Failure("the run ended (status %d) before %s" % (process.returncode, what))
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for %s" % what)
        time.sleep(0.01)


def start_logged(tarnex, args, env, work, log):
    with open(log, "wb") as out:
        return subprocess.Popen([tarnex] + args, env=env, cwd=work, stdin=subprocess.DEVNULL,
                                stdout=out, stderr=subprocess.DEVNULL)


def end_by(process, signum):
    process.send_signal(signum)
    status = process.wait(timeout=60)
    if status != -signum:
        raise Failure("ended by signal %d, the run's status is %d, not death by the signal"
                      % (signum, status))


def read_text(path):
    with open(path, "rb") as fh:
        return fh.read().decode("latin-1")


def check_countdown(tarnex, env, work):
    whole = run(tarnex, ["/ES:0", "/Y"], dict(env, TARNEX_TEST_CLOCK="virtual"), work)
    if COUNTDOWN_START not in whole:
        raise Failure("no countdown in %r" % whole)
    real_clock = dict(env)
    real_clock.pop("TARNEX_TEST_CLOCK", None)
    trace = os.path.join(work, "calls.log")
    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        if os.path.exists(trace):
            os.unlink(trace)
        log = os.path.join(work, "erase-%d.log" % signum)
        process = start_logged(tarnex, ["/ES:0", "/Y"], real_clock, work, log)
        try:
            # Past the erase, the first sleep of the countdown.
            wait_until(lambda: os.path.exists(trace) and "ZORPEraseFlashCard" in read_text(trace)
                       and state_of(process.pid) == "S", process, "the countdown")
            end_by(process, signum)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        text = read_text(log)
        if not whole.startswith(text) or COUNTDOWN_START not in text:
            raise Failure("signal %d in the countdown: the log holds %r of %r"
                          % (signum, text, whole))


def check_copy(tarnex, env, work):
    tree = os.path.join(work, "tree")
    os.mkdir(tree)
    for number in range(FILES):
        with open(os.path.join(tree, "F%05d.TXT" % number), "wb") as fh:
            fh.write(b"%d\n" % number)
    run(tarnex, ["/FF:0", "/Y"], env, work)
    log = os.path.join(work, "copy.log")
    process = start_logged(tarnex, ["/CC:0", "/CD:tree"], env, work, log)
    try:
        # Halfway: some buffers written out, more to come.
        wait_until(lambda: os.path.getsize(log) >= 3 * 4096, process, "some files were copied")
        end_by(process, signal.SIGTERM)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    lines = read_text(log).split("\n")
    copying = [m.group(1) for m in map(COPYING.match, lines) if m]
    copied = {m.group(1) for m in map(COPIED.match, lines) if m}
    listing = run(tarnex, ["/DD:0", "/CD:\\TREE"], env, work)
    on_card = set()
    for line in listing.split("\r\n"):
        fields = line.split()
        if len(fields) >= 2 and re.match(r"^F\d{5}$", fields[0]) and fields[1] == "TXT":
            on_card.add("%s.%s" % (fields[0], fields[1]))
    if not on_card or len(on_card) >= FILES:
        raise Failure("the copy was not ended halfway: %d files on the card" % len(on_card))
    missing = on_card - copied
    broken_off = {copying[-1]} if copying else set()
    if not missing <= broken_off:
        raise Failure("%d files on the card, %d of them not in the log as copied (%s...)"
                      % (len(on_card), len(missing), sorted(missing)[:5]))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tarnex", required=True)
    args = ap.parse_args()
    tarnex = os.path.abspath(args.tarnex)
    work = tempfile.mkdtemp(prefix="tarnex-signal-")
    try:
        with open(os.path.join(work, "bay.ini"), "w") as fh:
            fh.write(BAY)
        env = dict(os.environ)
        env.pop("XDG_RUNTIME_DIR", None)
        env.update(CARDBAY=os.path.join(work, "bay.ini"), XDG_DATA_HOME=os.path.join(work, "data"),
                   HOME=work, TMPDIR=work, TARNEX_TEST_CLOCK="virtual")
        check_countdown(tarnex, env, work)
        check_copy(tarnex, env, work)
    except Failure as failure:
        print("FAIL: %s" % failure)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
