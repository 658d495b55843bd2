#!/usr/bin/env python3
"""A card image mounted and used with the tools users know.

Each case formats a card with tarnex, mounts it with ffs2mount and works on it with real
programs: cp -r, diff -r, tar both ways, rsync, find, mv, rm -r, mkdir -p, touch -d,
chmod a-w, df, stat and dd conv=notrunc seek=; what they leave is read back through the
mount, after a remount, and with tarnex. Names: 8.3 names shown as stored (upper case),
looked up in any case; a name that is no 8.3 name is refused with EINVAL and the image is
not touched. A full card gives ENOSPC and keeps what it held; a read-only mount changes
nothing; the options of owner, group and mask show in stat.
"""
import errno
import os
import re
import shutil
import subprocess
import sys
import time

from mountkit import (Card, Failure, Mount, arguments, compare_trees, make_tree, run_main,
                      tree_of, unmount, is_mounted, MOUNT_WAIT)


def sh(argv, cwd=None, expect=0):
    proc = subprocess.run(argv, cwd=cwd, capture_output=True, stdin=subprocess.DEVNULL,
                          timeout=300)
    if proc.returncode != expect:
        raise Failure("%s: status %d, expected %d\n%s%s" % (
            " ".join(argv), proc.returncode, expect, proc.stdout.decode("latin-1"),
            proc.stderr.decode("latin-1")))
    return proc.stdout.decode("latin-1")


def expect_errno(number, action, *args):
    try:
        action(*args)
    except OSError as error:
        if error.errno != number:
            raise Failure("%s%r: %s, expected %s" % (action.__name__, args, error,
                                                     errno.errorcode[number]))
        return
    raise Failure("%s%r succeeded, expected %s" % (action.__name__, args,
                                                   errno.errorcode[number]))


class Case:
    """A freshly formatted card, its mount point and a host tree to copy."""

    def __init__(self, a, size="8M", erase_block="64K", files=30):
        self.a = a
        self.card = Card(a.tarnex, size=size, erase_block=erase_block).format()
        self.mnt = os.path.join(self.card.work, "mnt")
        self.tree = make_tree(os.path.join(self.card.work, "TREE"), files) if files else None

    def mount(self, *options):
        return Mount(self.a.ffs2mount, self.card.image, self.mnt, options)

    def done(self):
        unmount(self.mnt)
        self.card.remove()


def copy_tools(a):
    """cp -r in and out, diff -r, find, tar both ways, rsync both ways."""
    c = Case(a)
    try:
        with c.mount():
            sh(["cp", "-r", c.tree, c.mnt])
            sh(["diff", "-r", c.tree, os.path.join(c.mnt, "TREE")])
            found = sorted(sh(["find", ".", "-type", "f"], cwd=c.mnt).split())
            wanted = sorted(sh(["find", ".", "-type", "f"], cwd=c.card.work + "/").split())
            wanted = [p for p in wanted if p.startswith("./TREE/")]
            if found != wanted:
                raise Failure("find: %s != %s" % (found[:5], wanted[:5]))
            os.mkdir(os.path.join(c.mnt, "TAR"))
            sh(["sh", "-c", "tar -C '%s' -cf - . | tar -C '%s/TAR' -xf -" % (c.tree, c.mnt)])
            sh(["diff", "-r", c.tree, os.path.join(c.mnt, "TAR")])
            sh(["rsync", "-a", "--inplace", c.tree + "/", os.path.join(c.mnt, "RSYNC")])
            sh(["diff", "-r", c.tree, os.path.join(c.mnt, "RSYNC")])
            # The card keeps times to two seconds: a second rsync finds nothing to send.
            again = sh(["rsync", "-a", "--inplace", "--modify-window=1", "-i",
                        c.tree + "/", os.path.join(c.mnt, "RSYNC")])
            if again.strip():
                raise Failure("a second rsync changed: %s" % again[:400])
        with c.mount():
            for name in ("TREE", "TAR", "RSYNC"):
                sh(["diff", "-r", c.tree, os.path.join(c.mnt, name)])
            out = os.path.join(c.card.work, "out")
            sh(["cp", "-r", os.path.join(c.mnt, "TREE"), out])
            sh(["diff", "-r", c.tree, out])
            sh(["tar", "-C", os.path.join(c.mnt, "TAR"), "-cf",
                os.path.join(c.card.work, "back.tar"), "."])
            os.mkdir(os.path.join(c.card.work, "untar"))
            sh(["tar", "-C", os.path.join(c.card.work, "untar"), "-xf",
                os.path.join(c.card.work, "back.tar")])
            sh(["diff", "-r", c.tree, os.path.join(c.card.work, "untar")])
            sh(["rsync", "-a", os.path.join(c.mnt, "RSYNC") + "/",
                os.path.join(c.card.work, "rsynced")])
            sh(["diff", "-r", c.tree, os.path.join(c.card.work, "rsynced")])
        c.card.check()
        sh(["diff", "-r", c.tree, os.path.join(c.card.copy_out(), "TREE")])
    finally:
        c.done()


def change_tools(a):
    """mv, rm -r, mkdir -p, an append (>>), touch -d, chmod a-w, dd conv=notrunc seek=,
    stat, df."""
    c = Case(a, files=12)
    try:
        host = os.path.join(c.card.work, "host")
        shutil.copytree(c.tree, host)
        with c.mount():
            card = os.path.join(c.mnt, "TREE")
            sh(["cp", "-r", c.tree, c.mnt])
            for side in (host, card):
                sh(["mkdir", "-p", "A/B/C"], cwd=side)
                sh(["mv", "F000.DAT", "A/B/C/MOVED.DAT"], cwd=side)
                sh(["mv", "A/B", "A/B2"], cwd=side)
                # Over an existing file: the target is replaced.
                files = sorted(n for n in os.listdir(side) if n.endswith(".DAT"))
                sh(["mv", files[0], files[1]], cwd=side)
                sh(["mv", files[2], "NEWNAME.TXT"], cwd=side)
                dirs = sorted(n for n in os.listdir(side) if n.startswith("DIR"))
                sh(["rm", "-r", dirs[0]], cwd=side)
                sh(["dd", "if=/dev/zero", "of=NEWNAME.TXT", "bs=1000", "seek=3", "count=2",
                    "conv=notrunc", "status=none"], cwd=side)
                sh(["dd", "if=NEWNAME.TXT", "of=%s" % files[1], "bs=777", "seek=200",
                    "count=1", "conv=notrunc", "status=none"], cwd=side)
                sh(["sh", "-c", "echo appended >> NEWNAME.TXT"], cwd=side)
                sh(["touch", "-d", "2010-06-15 12:34:57", "NEWNAME.TXT"], cwd=side)
            compare_trees(tree_of(host), tree_of(card), "after mv, rm -r, mkdir -p and dd")
            # touch -d: the minute and the even second kept (57 s rounds down to 56).
            stamp = time.mktime((2010, 6, 15, 12, 34, 56, 0, 0, -1))
            got = os.stat(os.path.join(card, "NEWNAME.TXT")).st_mtime
            if got != stamp:
                raise Failure("touch -d: mtime %s, expected %s" % (got, stamp))
            mask = os.umask(0)
            os.umask(mask)
            shown = sh(["stat", "-c", "%F %s %a %u %g", os.path.join(card, "NEWNAME.TXT")])
            size = os.path.getsize(os.path.join(host, "NEWNAME.TXT"))
            wanted = ["regular", "file", str(size), "%o" % (0o666 & ~mask), str(os.getuid()),
                      str(os.getgid())]
            if shown.split() != wanted:
                raise Failure("stat shows %r, expected %r" % (shown, wanted))
            sh(["chmod", "a-w", os.path.join(card, "NEWNAME.TXT")])
            mode = os.stat(os.path.join(card, "NEWNAME.TXT")).st_mode & 0o777
            if mode != 0o444:
                raise Failure("chmod a-w: mode %o" % mode)
            if os.stat(os.path.join(card, "A")).st_mode & 0o777 != 0o777 & ~mask:
                raise Failure("a directory's mode: %o" % os.stat(os.path.join(card, "A")).st_mode)
            df = sh(["df", "-B1", "--output=size,avail", c.mnt]).split()
            total, free = int(df[2]), int(df[3])
            if total != 8 * 1024 * 1024 or not 0 < free < total:
                raise Failure("df: size %d, available %d" % (total, free))
            with open(os.path.join(c.mnt, "BIG.BIN"), "wb") as fh:
                fh.write(os.urandom(500000))
            after = int(sh(["df", "-B1", "--output=avail", c.mnt]).split()[1])
            # df counts in units of 512 bytes, rounded down.
            if not after < free - 500000 + 512:
                raise Failure("df: available %d after 500,000 bytes, %d before" % (after, free))
        # The read-only attribute is what tarnex shows and carries out too.
        listing = c.card.ok("/DD:0", "/CD:TREE")
        line = [l for l in listing if re.match(r"NEWNAME +TXT ", l)]
        if not line or line[0].split()[2:] != ["15.06.2010", "12:34:56", "R....."]:
            raise Failure("/DD shows %r" % line)
        out = os.path.join(c.card.copy_out(), "TREE")
        compare_trees(tree_of(host), tree_of(out), "/CF after the changes")
        if os.stat(os.path.join(out, "NEWNAME.TXT")).st_mode & 0o200:
            raise Failure("/CF: the file made read-only through the mount is writable")
        with c.mount():
            compare_trees(tree_of(host), tree_of(os.path.join(c.mnt, "TREE")), "after a remount")
            sh(["chmod", "u+w", os.path.join(c.mnt, "TREE", "NEWNAME.TXT")])
            if not os.stat(os.path.join(c.mnt, "TREE", "NEWNAME.TXT")).st_mode & 0o200:
                raise Failure("chmod u+w left the file read-only")
    finally:
        c.done()


def names(a):
    """8.3 names as stored, any case looked up, names that are no 8.3 names refused."""
    c = Case(a, files=0)
    try:
        with c.mount():
            with open(os.path.join(c.mnt, "lower.txt"), "wb") as fh:
                fh.write(b"data")
            os.mkdir(os.path.join(c.mnt, "SubDir"))
            shown = sorted(os.listdir(c.mnt))
            if shown != ["LOWER.TXT", "SUBDIR"]:
                raise Failure("listing shows %r" % shown)
            with open(os.path.join(c.mnt, "Lower.Txt"), "rb") as fh:
                if fh.read() != b"data":
                    raise Failure("a lookup in another case read other data")
            if not os.path.isdir(os.path.join(c.mnt, "subdir")):
                raise Failure("subdir not found in lower case")
            # A second file under a name of another case is the same file: O_EXCL refuses.
            expect_errno(errno.EEXIST, os.open, os.path.join(c.mnt, "LOWER.TXT"),
                         os.O_CREAT | os.O_EXCL | os.O_WRONLY)
            before = c.card.image_bytes()
            bad = ["LONGERNAME.TXT", "A.B.C", "SP ACE", "NAME.LONG", "PLUS+.X", ".DOT", "STAR*"]
            for name in bad:
                path = os.path.join(c.mnt, name)
                expect_errno(errno.EINVAL, os.open, path, os.O_CREAT | os.O_WRONLY)
                expect_errno(errno.EINVAL, os.mkdir, path)
                expect_errno(errno.EINVAL, os.rename, os.path.join(c.mnt, "LOWER.TXT"), path)
            if c.card.image_bytes() != before:
                raise Failure("a refused name changed the image")
            if sorted(os.listdir(c.mnt)) != ["LOWER.TXT", "SUBDIR"]:
                raise Failure("refused names left entries: %r" % os.listdir(c.mnt))
    finally:
        c.done()


def onto_the_root(a):
    """rsync -a and tar -x straight onto the mount's root: "." takes its times and modes
    without an error (the root keeps none)."""
    c = Case(a, files=8)
    try:
        with c.mount():
            sh(["rsync", "-a", "--inplace", c.tree + "/", c.mnt + "/"])
            sh(["diff", "-r", c.tree, c.mnt])
            sh(["tar", "-C", c.tree, "-cf", os.path.join(c.card.work, "t.tar"), "."])
            sh(["tar", "-C", c.mnt, "-xf", os.path.join(c.card.work, "t.tar")])
            sh(["diff", "-r", c.tree, c.mnt])
            sh(["touch", c.mnt])
    finally:
        c.done()


def times_after_writes(a):
    """A file written gets the time of its close (at its release, just after the close
    returns: polled, bounded), also when its directory was renamed while it was open; a
    time set after the writes stays."""
    c = Case(a, files=0)
    old = time.mktime((2001, 2, 3, 4, 5, 6, 0, 0, -1))

    def written(path, between=None):
        os.utime(path, (old, old))
        with open(path, "r+b") as fh:
            fh.write(b"new")
            fh.flush()
            if between:
                path = between()
        return path

    def becomes_recent(path):
        end = time.monotonic() + MOUNT_WAIT
        while os.stat(path).st_mtime == old:
            if time.monotonic() > end:
                raise Failure("%s kept the time set before its writes" % path)
            time.sleep(0.001)
        if abs(os.stat(path).st_mtime - time.time()) > 60:
            raise Failure("%s: time %s after its writes" % (path, os.stat(path).st_mtime))

    try:
        with c.mount():
            os.mkdir(os.path.join(c.mnt, "DIR"))
            path = os.path.join(c.mnt, "DIR", "FILE.TXT")
            with open(path, "wb") as fh:
                fh.write(b"first")
            becomes_recent(written(path))

            def rename_directory():
                os.rename(os.path.join(c.mnt, "DIR"), os.path.join(c.mnt, "MOVED"))
                return os.path.join(c.mnt, "MOVED", "FILE.TXT")
            becomes_recent(written(path, rename_directory))

            path = os.path.join(c.mnt, "MOVED", "FILE.TXT")
            with open(path, "r+b") as fh:
                fh.write(b"again")
                fh.flush()
                os.utime(path, (old, old))
        with c.mount():
            if os.stat(path).st_mtime != old:
                raise Failure("the time set after the writes was lost: %s"
                              % os.stat(path).st_mtime)
    finally:
        c.done()


def long_listing(a):
    """A directory longer than one reply of a listing (900 entries): every name once,
    with its attributes, by readdir and by ls -l, also after a remount."""
    c = Case(a, files=0)
    try:
        names = {"F%05d.%s" % (n, "TXT" if n % 2 else "B") for n in range(900)}
        with c.mount():
            os.mkdir(os.path.join(c.mnt, "MANY"))
            for name in names:
                with open(os.path.join(c.mnt, "MANY", name), "wb") as fh:
                    fh.write(name.encode())
        with c.mount():
            for round in range(2):
                listed = os.listdir(os.path.join(c.mnt, "MANY"))
                if len(listed) != len(names) or set(listed) != names:
                    raise Failure("listing %d: %d names, %d distinct, %d expected"
                                  % (round, len(listed), len(set(listed)), len(names)))
            long_form = sh(["ls", "-l", os.path.join(c.mnt, "MANY")]).splitlines()[1:]
            sizes = {line.split()[-1]: int(line.split()[4]) for line in long_form}
            if sizes != {name: len(name) for name in names}:
                raise Failure("ls -l shows %d entries, sizes differ" % len(sizes))
    finally:
        c.done()


def unlinked_while_open(a):
    """A file unlinked while open: its descriptor answers ESTALE, the daemon goes on."""
    c = Case(a, files=0)
    try:
        with c.mount():
            path = os.path.join(c.mnt, "GONE.TXT")
            with open(path, "wb") as fh:
                fh.write(b"x" * 100)
            fd = os.open(path, os.O_RDWR)
            try:
                os.unlink(path)
                expect_errno(errno.ESTALE, os.pread, fd, 10, 0)
                expect_errno(errno.ESTALE, os.pwrite, fd, b"abc", 0)
                expect_errno(errno.ESTALE, os.ftruncate, fd, 3)
            finally:
                os.close(fd)
            if os.listdir(c.mnt):
                raise Failure("after the unlink the card shows %r" % os.listdir(c.mnt))
    finally:
        c.done()


def concurrent_writers(a):
    """Several processes at once: each writes its own file in pieces at scattered offsets
    while others list and read; every file ends as its writer made it. The daemon serves
    them in one thread, and in four (-o max_threads=4: the library used by one at a time)."""
    for options in ((), ("-o", "max_threads=4")):
        concurrent_writers_with(a, options)


def concurrent_writers_with(a, options):
    c = Case(a, files=0)
    try:
        with c.mount(*options):
            script = (
                "import os, random, sys\n"
                "path, seed = sys.argv[1], int(sys.argv[2])\n"
                "rnd = random.Random(seed)\n"
                "data = bytearray(rnd.randbytes(200000))\n"
                "fd = os.open(path, os.O_CREAT | os.O_RDWR)\n"
                "pieces = list(range(0, len(data), 5000))\n"
                "rnd.shuffle(pieces)\n"
                "for start in pieces:\n"
                "    os.pwrite(fd, bytes(data[start:start + 5000]), start)\n"
                "    os.listdir(os.path.dirname(path))\n"
                "os.close(fd)\n"
                "sys.stdout.buffer.write(data)\n")
            procs = [subprocess.Popen([sys.executable, "-c", script,
                                       os.path.join(c.mnt, "W%d.BIN" % n), str(n)],
                                      stdout=subprocess.PIPE) for n in range(4)]
            wanted = [proc.communicate(timeout=120)[0] for proc in procs]
            if any(proc.returncode != 0 for proc in procs):
                raise Failure("a writer failed")
            for n, data in enumerate(wanted):
                with open(os.path.join(c.mnt, "W%d.BIN" % n), "rb") as fh:
                    if fh.read() != data:
                        raise Failure("W%d.BIN differs from what its writer wrote" % n)
        c.card.check()
    finally:
        c.done()


def full_card(a):
    """A card that fills up: ENOSPC, and what it held before is whole."""
    c = Case(a, size="256K", erase_block="8K", files=0)
    try:
        first = os.urandom(30000)
        with c.mount():
            with open(os.path.join(c.mnt, "FIRST.BIN"), "wb") as fh:
                fh.write(first)
            try:
                with open(os.path.join(c.mnt, "BIG.BIN"), "wb") as fh:
                    for _ in range(100):
                        fh.write(os.urandom(16384))
                        fh.flush()
                raise Failure("1.6 MB fitted on a 256 KiB card")
            except OSError as error:
                if error.errno != errno.ENOSPC:
                    raise Failure("filling the card: %s, expected ENOSPC" % error)
            with open(os.path.join(c.mnt, "FIRST.BIN"), "rb") as fh:
                if fh.read() != first:
                    raise Failure("a full card harmed a file written before")
        c.card.check()
        with open(os.path.join(c.card.copy_out(), "FIRST.BIN"), "rb") as fh:
            if fh.read() != first:
                raise Failure("/CF of a full card: the first file differs")
    finally:
        c.done()


def options(a):
    """-o ro refuses every change; uid, gid and umask show in stat; --help and --version."""
    c = Case(a, files=3)
    try:
        with c.mount():
            sh(["cp", "-r", c.tree, c.mnt])
        before = c.card.image_bytes()
        with c.mount("-o", "ro,uid=1234,gid=99,umask=027"):
            first = sorted(p for p, v in tree_of(c.tree).items() if v is not None)[0]
            path = os.path.join(c.mnt, "TREE", first)
            info = os.stat(path)
            if (info.st_uid, info.st_gid, info.st_mode & 0o777) != (1234, 99, 0o640):
                raise Failure("stat: uid %d gid %d mode %o" % (info.st_uid, info.st_gid,
                                                               info.st_mode & 0o777))
            if os.stat(os.path.join(c.mnt, "TREE")).st_mode & 0o777 != 0o750:
                raise Failure("a directory's mode under umask=027")
            expect_errno(errno.EROFS, os.open, path, os.O_WRONLY)
            expect_errno(errno.EROFS, os.mkdir, os.path.join(c.mnt, "NEW"))
            expect_errno(errno.EROFS, os.unlink, path)
            compare_trees(tree_of(c.tree), tree_of(os.path.join(c.mnt, "TREE")), "read only")
        if c.card.image_bytes() != before:
            raise Failure("a read-only mount changed the image")
        for flag, text in (("--help", "usage: ffs2mount"), ("--version", "ffs2mount 7.0")):
            out = sh([a.ffs2mount, flag])
            if text not in out:
                raise Failure("%s printed %r" % (flag, out[:200]))
        sh([a.ffs2mount], expect=1)
        sh([a.ffs2mount, "-o", "umask=99", c.card.image, c.mnt], expect=1)
        # Without -f the program returns once the card is mounted, and the daemon serves it.
        sh([a.ffs2mount, c.card.image, c.mnt])
        try:
            if not is_mounted(c.mnt) or \
                    sorted(os.listdir(os.path.join(c.mnt, "TREE"))) != sorted(os.listdir(c.tree)):
                raise Failure("the daemon does not serve the mount")
            # The lock went over to the daemon with the image.
            if c.card.run("/DD:0")[0] != 33:
                raise Failure("tarnex was not refused the card of a daemon's mount")
        finally:
            sh(["fusermount3", "-u", c.mnt])
        # The daemon ends after the unmount and lets go of the image.
        end = time.monotonic() + MOUNT_WAIT
        while c.card.run("/DD:0")[0] != 0:
            if time.monotonic() > end:
                raise Failure("the image is still held after the unmount")
            time.sleep(0.01)
    finally:
        c.done()


def main():
    a = arguments()
    for case in (names, options, change_tools, copy_tools, onto_the_root, times_after_writes,
                 long_listing, unlinked_while_open, concurrent_writers, full_card):
        start = time.monotonic()
        case(a)
        print("%s: ok (%.1f s)" % (case.__name__, time.monotonic() - start))


if __name__ == "__main__":
    run_main(main)
