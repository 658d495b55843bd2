#!/usr/bin/env python3
"""A card image that another process shortens, and a disk without room: no signal, the
transfer fails as a card failure does, and a new image is refused when it is made.

Shortened: /WS, /RS and /CC run on a bay whose call trace is a FIFO read by this test.
After the run's first few card transfers the test cuts the image short (the run waits
on the FIFO meanwhile: its buffer holds only a few lines), then reads on until the run
ends. The run must end with the card failure's message and status, never by a signal.

Full disk (in a user and mount namespace of its own, on a tmpfs of 1 MiB): a missing
image of 4 MiB is refused when the bay makes it (one `cardbay:` line naming the fault,
Card Services absent: message 22), leaving no file behind; on a roomy tmpfs the image
is made with its blocks allocated; and a sparse SRAM image of 4 MiB (made by
`truncate`) written by /WS or cleared by /ES on the full tmpfs fails as the card's
writes failing do (/WS: message 45; /ES: every sector bad, message 38).

  test_image_faults.py --tarnex build/bin/tarnex

Exits 77 (skipped) for the full-disk part only when no mount namespace can be made.
"""
import argparse
import fcntl
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile

F_SETPIPE_SZ = 1031
HANG_GUARD = 60  # seconds before a run that no longer moves counts as hung
SKIPPED = 77

BAY = """[services]
sockets = 1
{trace}
[socket 0]
card = {card}
image = {image}
size = {size}
erase_block = 64K
drive = E
"""


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def write_bay(work, card, size, image="socket0.img", trace=None):
    path = os.path.join(work, "bay.ini")
    with open(path, "w") as fh:
        fh.write(BAY.format(card=card, size=size, image=image,
                            trace="trace = %s" % trace if trace else ""))
    return path


def environment(work, bay):
    return dict(os.environ, CARDBAY=bay, XDG_DATA_HOME=os.path.join(work, "data"),
                TMPDIR=work, TARNEX_TEST_CLOCK="virtual")


def run(tarnex, work, bay, *args):
    done = subprocess.run([tarnex] + list(args), cwd=work, env=environment(work, bay),
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=HANG_GUARD)
    return done.returncode, done.stdout.decode("latin-1"), done.stderr.decode("latin-1")


# (name, card, arguments, transfer traced, transfers before the cut, status, message)
SHORTENED = [
    ("/WS", "flash", ["/WS:0", "/DF:data.bin", "/Y"], "ZORPWriteCommonMemory", 3, 45,
     "ERROR:   The card writing failure."),
    ("/WS on SRAM", "sram", ["/WS:0", "/DF:data.bin", "/Y"], "ZORPWriteCommonMemory", 3, 45,
     "ERROR:   The card writing failure."),
    ("/RS", "flash", ["/RS:0", "/DF:back.bin", "/Y"], "ZORPReadCommonMemory", 3, 47,
     "ERROR:   The card reading failure."),
    ("/CC", "flash", ["/CC:0", "/CD:tree"], "ZORPWriteCommonMemory", 20, None, None),
]


def make_tree(path):
    for d in range(4):
        os.makedirs(os.path.join(path, "dir%d" % d))
        for f in range(10):
            with open(os.path.join(path, "dir%d" % d, "file%d.dat" % f), "wb") as fh:
                fh.write(bytes((d * 31 + f + i) & 0xFF for i in range(40000)))


def run_shortened(tarnex, top, case):
    name, card, args, traced, before, status, message = case
    work = tempfile.mkdtemp(prefix="shortened-", dir=top)
    fifo = os.path.join(work, "calls.log")
    os.mkfifo(fifo)
    bay = write_bay(work, card, "4M", trace=fifo)
    with open(os.path.join(work, "data.bin"), "wb") as fh:
        fh.write(bytes((i * 7 + 3) & 0xFF for i in range(4 * 1024 * 1024)))
    make_tree(os.path.join(work, "tree"))
    if name == "/CC":
        check(run(tarnex, work, write_bay(work, card, "4M"), "/FF:0", "/Y")[0] == 0,
              "formatting the card")
        bay = write_bay(work, card, "4M", trace=fifo)
    else:
        check(run(tarnex, work, write_bay(work, card, "4M"), "/DI:0")[0] == 0,
              "making the image")
        bay = write_bay(work, card, "4M", trace=fifo)
    # Read and write ends held here, so the run never waits to open the FIFO and this
    # side never sees its end while the run goes on; a small buffer stops the run soon.
    reader = os.open(fifo, os.O_RDWR | os.O_NONBLOCK)
    fcntl.fcntl(reader, F_SETPIPE_SZ, 4096)
    proc = subprocess.Popen([tarnex] + args, cwd=work, env=environment(work, bay),
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    text = b""
    streams = {proc.stdout.fileno(): b"", proc.stderr.fileno(): b""}
    open_streams = set(streams)
    cut = False
    try:
        # Until the run's output ends (it has exited); its trace is read meanwhile.
        while open_streams:
            ready, _, _ = select.select([reader] + sorted(open_streams), [], [], HANG_GUARD)
            if not ready:
                raise Failure("%s: the run does not move" % name)
            for fd in ready:
                if fd == reader:
                    text += os.read(reader, 65536)
                    continue
                chunk = os.read(fd, 65536)
                streams[fd] += chunk
                if not chunk:
                    open_streams.discard(fd)
            if not cut and text.count(traced.encode()) >= before:
                os.truncate(os.path.join(work, "socket0.img"), 4096)
                cut = True
    finally:
        if proc.poll() is None:
            proc.kill()
        proc.wait()
        os.close(reader)
    out = streams[proc.stdout.fileno()]
    out = out.decode("latin-1")
    check(cut, "%s: the run ended before %d transfers" % (name, before))
    check(proc.returncode >= 0, "%s: ended by signal %d; output %r" % (
        name, -proc.returncode, out[-300:]))
    if status is not None:
        check(proc.returncode == status and message in out,
              "%s: status %d, expected %d with %r; output %r" % (
                  name, proc.returncode, status, message, out[-300:]))
    else:
        # The library's own report of a card that fails it.
        check(proc.returncode != 0 and out.strip().splitlines()[-1].startswith("ERROR:"),
              "%s: status %d on a shortened image; output %r" % (name, proc.returncode,
                                                                  out[-300:]))
    # A write into a page the run had kept before the cut may reach the file (which then
    # grows back, with zeros between); nothing ever goes beyond the card.
    check(os.path.getsize(os.path.join(work, "socket0.img")) <= 4 * 1024 * 1024,
          "%s: the image grew beyond the card" % name)
    print("ok: %s on an image cut short after %d transfers: status %d, %s" % (
        name, before, proc.returncode, out.strip().splitlines()[-1] if out.strip() else ""))


def full_disk_cases(tarnex, top):
    mount = os.path.join(top, "disk")
    os.makedirs(mount)

    def fresh_tmpfs(size):
        subprocess.run(["umount", mount], stderr=subprocess.DEVNULL)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%s" % size, "tmpfs", mount],
                       check=True)

    work = os.path.join(top, "work")
    os.makedirs(work)
    with open(os.path.join(work, "data.bin"), "wb") as fh:
        fh.write(bytes((i * 5 + 1) & 0xFF for i in range(2 * 1024 * 1024)))
    image = os.path.join(mount, "card.img")

    for card in ("flash", "sram"):
        fresh_tmpfs("1m")
        bay = write_bay(work, card, "4M", image=image)
        status, out, err = run(tarnex, work, bay, "/DI:0")
        check(status == 22, "%s image on a full disk: status %d; %r" % (card, status, out))
        check(re.fullmatch(r"cardbay: \S+:6: cannot create image '%s': No space left on device\n"
                           % re.escape(image), err), "%s: bay fault %r" % (card, err))
        check(os.listdir(mount) == [], "%s: left behind %r" % (card, os.listdir(mount)))
        print("ok: a %s image the disk has no room for is refused when made" % card)

    fresh_tmpfs("8m")
    bay = write_bay(work, "sram", "4M", image=image)
    status, out, err = run(tarnex, work, bay, "/DI:0")
    check(status == 0, "SRAM image on a roomy disk: status %d %r" % (status, err))
    check(os.stat(image).st_blocks * 512 >= 4 * 1024 * 1024,
          "the SRAM image is sparse: %d blocks" % os.stat(image).st_blocks)
    print("ok: a new SRAM image has its blocks allocated")

    for args, status_wanted, message in ((["/WS:0", "/DF:data.bin", "/Y"], 45,
                                          "ERROR:   The card writing failure."),
                                         (["/ES:0", "/Y"], 38,
                                          "Card may be physically damaged!")):
        fresh_tmpfs("1m")
        subprocess.run(["truncate", "-s", "4M", image], check=True)
        status, out, err = run(tarnex, work, bay, *args)
        check(status >= 0, "%s on a sparse image: ended by signal %d" % (args[0], -status))
        check(status == status_wanted and message in out,
              "%s on a sparse image of a full disk: status %d; %r" % (args[0], status,
                                                                        out[-300:]))
        print("ok: %s on a sparse SRAM image of a full disk fails as the card's writes do"
              % args[0])
    subprocess.run(["umount", mount], stderr=subprocess.DEVNULL)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tarnex", required=True)
    ap.add_argument("--in-namespace", help=argparse.SUPPRESS)
    a = ap.parse_args()
    tarnex = os.path.abspath(a.tarnex)
    try:
        if a.in_namespace:
            full_disk_cases(tarnex, a.in_namespace)
            return 0
        top = tempfile.mkdtemp(prefix="tarnex-image-faults-")
        try:
            for case in SHORTENED:
                run_shortened(tarnex, top, case)
            if subprocess.run(["unshare", "--user", "--map-root-user", "--mount", "true"],
                              stderr=subprocess.DEVNULL).returncode != 0:
                print("skipped: the full-disk cases need a mount namespace (unshare)")
                return SKIPPED
            inner = os.path.join(top, "namespace")
            os.makedirs(inner)
            done = subprocess.run(["unshare", "--user", "--map-root-user", "--mount",
                                   sys.executable, os.path.abspath(__file__), "--tarnex", tarnex,
                                   "--in-namespace", inner])
            return done.returncode
        finally:
            shutil.rmtree(top, ignore_errors=True)
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1


if __name__ == "__main__":
    sys.exit(main())
