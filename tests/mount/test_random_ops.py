#!/usr/bin/env python3
"""A seeded random sequence of file operations on the mount and on a host directory side
by side: creates, writes at random offsets (inside, at the end, past it), truncates that
shrink and grow, renames in one directory and across directories (over existing files
too), unlinks, mkdirs and rmdirs. After every step the listing of both trees (names, kinds,
sizes) and the bytes of every file the step touched must agree; every 50 steps, at the end
and after a remount, the whole trees with all their bytes. A step the card refuses must be
refused the same way by the host; a step the card has no room for (ENOSPC, the card
reclaims no space) is not done on the host, and the card must still hold the host's tree.

  test_random_ops.py --ffs2mount B --tarnex T [--seed N] [--steps N] [--seconds S]

The sequence stops after --steps steps or --seconds seconds, whichever comes first (CI
bounds it in time), or when the card stays full for 20 steps; --seconds 0 means no time
bound.
"""
import errno
import os
import random
import time

from mountkit import Card, Failure, Mount, arguments, compare_trees, run_main, tree_of

NAMES = ["A", "B.TXT", "C.D", "LONGNAME.EXT", "X1", "Y_2.BIN", "Z", "FILE.1"]
DIRS = ["D1", "D2", "SUB", "E.DIR"]


def listing(root):
    result = {}
    for directory, dirs, names in os.walk(root):
        for name in dirs:
            result[os.path.relpath(os.path.join(directory, name), root)] = "dir"
        for name in names:
            path = os.path.join(directory, name)
            result[os.path.relpath(path, root)] = os.path.getsize(path)
    return result


class Sequence:
    def __init__(self, host, card, rnd):
        self.host = host
        self.card = card
        self.rnd = rnd
        self.touched = set()

    def paths(self, kind):
        found = []
        for directory, dirs, names in os.walk(self.host):
            rel = os.path.relpath(directory, self.host)
            rel = "" if rel == "." else rel
            for name in (dirs if kind == "dir" else names):
                found.append(os.path.join(rel, name))
        return found

    def directories(self):
        return [""] + self.paths("dir")

    def new_path(self, names):
        return os.path.join(self.rnd.choice(self.directories()), self.rnd.choice(names))

    def both(self, action, *rels):
        """The action on the card, then on the host; both must succeed or fail alike. A
        card without room for it (ENOSPC) must be as it was: the host is left alone."""
        results = []
        for root in (self.card, self.host):
            try:
                action(*[os.path.join(root, rel) for rel in rels])
                results.append(None)
            except OSError as error:
                results.append(error.errno)
            if results[0] == errno.ENOSPC:
                return "full"
        card, host = results
        if host != card:
            raise Failure("%s%r: host %s, card %s" % (
                action.__name__, rels, host and errno.errorcode[host],
                card and errno.errorcode[card]))
        self.touched.update(rels)
        return host

    def step(self):
        rnd = self.rnd
        files = self.paths("file")
        choice = rnd.random()
        if choice < 0.18 or not files:
            data = rnd.randbytes(rnd.choice([0, 1, 100, 3000, 20000, 70000]))
            path = self.new_path(NAMES)
            result = self.both(write_new, path)
            if result is None and data:
                # The data in a step of its own: a card without room for it keeps the
                # created file empty.
                result = self.both(lambda p: write_at(p, 0, data), path)
            return "create", result
        if choice < 0.45:
            path = rnd.choice(files)
            size = os.path.getsize(os.path.join(self.host, path))
            offset = rnd.choice([0, size, rnd.randint(0, size), size + rnd.randint(1, 5000)])
            data = rnd.randbytes(rnd.choice([1, 10, 512, 4096, 30000]))
            return "write", self.both(lambda p: write_at(p, offset, data), path)
        if choice < 0.57:
            path = rnd.choice(files)
            size = os.path.getsize(os.path.join(self.host, path))
            length = rnd.choice([0, size // 2, max(0, size - 1), size + 1, size + 9000])
            return "truncate", self.both(lambda p: os.truncate(p, length), path)
        if choice < 0.72:
            source = rnd.choice(files)
            if rnd.random() < 0.5:
                target = os.path.join(os.path.dirname(source), rnd.choice(NAMES))
            elif rnd.random() < 0.5 and len(files) > 1:
                target = rnd.choice(files)  # over an existing file
            else:
                target = self.new_path(NAMES)
            return "rename", self.both(os.rename, source, target)
        if choice < 0.80:
            return "unlink", self.both(os.unlink, rnd.choice(files))
        if choice < 0.90:
            return "mkdir", self.both(os.mkdir, self.new_path(DIRS))
        dirs = self.paths("dir")
        if not dirs:
            return "mkdir", self.both(os.mkdir, self.new_path(DIRS))
        if rnd.random() < 0.3:
            # A directory moved, maybe into another one (never into itself: EINVAL alike).
            return "rename dir", self.both(os.rename, rnd.choice(dirs), self.new_path(DIRS))
        return "rmdir", self.both(os.rmdir, rnd.choice(dirs))

    def compare_step(self, what):
        compare_trees(listing(self.host), listing(self.card), what + ": listing")
        for rel in self.touched:
            h, c = os.path.join(self.host, rel), os.path.join(self.card, rel)
            if os.path.isfile(h):
                if open(h, "rb").read() != open(c, "rb").read():
                    raise Failure("%s: the bytes of %s differ" % (what, rel))
        self.touched.clear()


def write_new(path):
    with open(path, "xb"):
        pass


def write_at(path, offset, data):
    fd = os.open(path, os.O_WRONLY)
    try:
        os.pwrite(fd, data, offset)
    finally:
        os.close(fd)


def main():
    def extra(ap):
        ap.add_argument("--seed", type=int, default=1)
        ap.add_argument("--steps", type=int, default=3000)
        ap.add_argument("--seconds", type=float, default=60)
    a = arguments(extra)
    card = Card(a.tarnex, size="64M")
    try:
        card.format()
        host = os.path.join(card.work, "host")
        os.mkdir(host)
        mnt = os.path.join(card.work, "mnt")
        rnd = random.Random(a.seed)
        start = time.monotonic()
        steps = 0
        counts = {}
        full = False
        fulls = 0
        with Mount(a.ffs2mount, card.image, mnt) as mount:
            sequence = Sequence(host, mnt, rnd)
            while steps < a.steps and (a.seconds == 0 or time.monotonic() - start < a.seconds):
                name, result = sequence.step()
                steps += 1
                key = name if result is None else "%s (%s)" % (name, result if result == "full"
                                                                 else errno.errorcode[result])
                counts[key] = counts.get(key, 0) + 1
                if result == "full":
                    # Nothing the card held was harmed; a card that stays full ends it.
                    compare_trees(tree_of(host), tree_of(mnt), "step %d, card full" % steps)
                    fulls += 1
                    if fulls == 20:
                        full = True
                        break
                    continue
                fulls = 0
                sequence.compare_step("step %d (%s)" % (steps, name))
                if steps % 50 == 0:
                    compare_trees(tree_of(host), tree_of(mnt), "step %d" % steps)
            compare_trees(tree_of(host), tree_of(mnt), "at the end")
            snapshot = tree_of(mnt)
        with Mount(a.ffs2mount, card.image, mnt):
            compare_trees(snapshot, tree_of(mnt), "after a remount")
        card.check()
        compare_trees(snapshot, tree_of(card.copy_out()), "/CF")
        print("seed %d: %d steps in %.1f s%s: %s" % (
            a.seed, steps, time.monotonic() - start, " (card full)" if full else "",
            ", ".join("%s %d" % item for item in sorted(counts.items()))))
    finally:
        card.remove()


if __name__ == "__main__":
    run_main(main)
