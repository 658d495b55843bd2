#!/usr/bin/env python3
"""Images that are no card, and cards with damaged structures: never a crash or a hang.

- Not a card (erased, zeros, random bytes, empty, a directory, a missing file): refused
  with one line on standard error naming the image, status 1, nothing mounted.
- A card holding a tree, with bytes of it overwritten at seeded random places (--cards of
  them): ffs2mount either refuses it with one line and status 1, or mounts it; then every
  directory is listed and every file read (a walk in a process of its own, which must end
  within its time), each failure an EIO (or ENOENT for a name a listing showed but a
  lookup no longer finds, EINVAL for a stored name no lookup can take), and the daemon ends
  with status 0 at the unmount.
"""
import os
import random
import subprocess
import sys

from mountkit import Card, Failure, Mount, arguments, run_main, unmount

WALK = r"""
import errno, os, sys
allowed = (errno.EIO, errno.ENOENT, errno.EINVAL)
met = 0
def walk(path):
    global met
    try:
        names = os.listdir(path)
    except OSError as error:
        if error.errno not in allowed: raise
        met += 1
        return
    for name in names:
        full = os.path.join(path, name)
        try:
            if os.path.isdir(full):
                walk(full)
            else:
                with open(full, "rb") as fh:
                    while fh.read(65536):
                        pass
        except OSError as error:
            if error.errno not in allowed: raise
            met += 1
walk(sys.argv[1])
print(met)
"""


def refused(a, image, mnt, what):
    proc = subprocess.run([a.ffs2mount, image, mnt], capture_output=True,
                          stdin=subprocess.DEVNULL, timeout=60)
    lines = proc.stderr.decode("latin-1").splitlines()
    if proc.returncode != 1 or len(lines) != 1 or not lines[0].startswith("ffs2mount: " + image):
        unmount(mnt)
        raise Failure("%s: status %d, %r" % (what, proc.returncode, proc.stderr))
    return lines[0]


def main():
    def extra(ap):
        ap.add_argument("--cards", type=int, default=40)
        ap.add_argument("--seed", type=int, default=5)
    a = arguments(extra)
    card = Card(a.tarnex, size="1M", erase_block="8K").format()
    mnt = os.path.join(card.work, "mnt")
    os.makedirs(mnt)
    try:
        size = len(card.image_bytes())
        rnd = random.Random(a.seed)
        others = {"erased": b"\xff" * size, "zeros": bytes(size),
                  "random": rnd.randbytes(size), "empty": b""}
        for what, data in others.items():
            path = os.path.join(card.work, what + ".img")
            with open(path, "wb") as fh:
                fh.write(data)
            refused(a, path, mnt, what)
        refused(a, mnt, mnt, "a directory")
        refused(a, os.path.join(card.work, "missing.img"), mnt, "a missing image")

        # Many small files in nested directories: most written bytes are structures.
        tree = os.path.join(card.work, "TREE")
        for number in range(40):
            directory = os.path.join(tree, *["D%d" % (number % d) for d in (3, 2)][:number % 3])
            os.makedirs(directory, exist_ok=True)
            with open(os.path.join(directory, "F%02d.TXT" % number), "wb") as fh:
                fh.write(bytes(range(number % 7 * 3)))
        card.ok("/CC:0", "/CD:" + tree)
        good = card.image_bytes()
        written = [i for i, byte in enumerate(good) if byte != 0xFF]
        mounted = refusals = failing = 0
        for number in range(a.cards):
            damaged = bytearray(good)
            # Most damage falls where the structures are: the tail of each block holds
            # its table, the head of block 0 the boot record and the root.
            for _ in range(rnd.choice([1, 2, 8])):
                # Bytes that hold something: structures and data (the erased rest would
                # only be read as free room).
                spot = rnd.choice(written)
                damaged[spot] = rnd.randrange(256)
            path = os.path.join(card.work, "damaged.img")
            with open(path, "wb") as fh:
                fh.write(damaged)
            what = "damaged card %d" % number
            try:
                mount = Mount(a.ffs2mount, path, mnt)
            except Failure as failure:
                if "before mounting" not in str(failure):
                    raise
                refusals += 1
                refused(a, path, mnt, what)
                continue
            mounted += 1
            with mount:
                walk = subprocess.run([sys.executable, "-c", WALK, mnt], capture_output=True,
                                      timeout=60)
                if walk.returncode != 0:
                    raise Failure("%s: the walk failed: %s" % (what, walk.stderr.decode()[-800:]))
                failing += int(walk.stdout) > 0
        print("%d damaged cards: %d refused, %d mounted and walked (%d of them with failed "
              "requests)" % (a.cards, refusals, mounted, failing))
        if refusals + failing == 0:
            raise Failure("no damage was met: the damage does not reach the structures")
    finally:
        unmount(mnt)
        card.remove()


if __name__ == "__main__":
    run_main(main)
