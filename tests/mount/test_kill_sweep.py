#!/usr/bin/env python3
"""The daemon killed at many points of a write load; after each cut the card reads.

The load is a fixed, seeded list of operations, each one system call or one open, write
(now and then an fsync) and close: creates, writes inside, at the end of and past the end of files, truncates,
renames in one directory and across directories (over existing files too), unlinks,
mkdirs, rmdirs and chmods. Its expected tree after every operation is worked out
beforehand.

The daemon is killed with SIGKILL right after its n-th write to the image
(FFS2MOUNT_TEST_CUT_AFTER_WRITES), for every n from 1 to --dense and then for n growing
by --growth each time until the load runs to its end; and a few times from outside, by
this test, after a chosen operation of the load has begun. After each cut:

- `tarnex /CH` and `tarnex /CF` read the card without an error;
- the tree /CF copies out and the tree a new mount shows are the same, and are the tree
  after every operation that ended before the cut, with the operation under way either
  done or not done (a rename across directories may leave both names, never neither).

  test_kill_sweep.py --ffs2mount B --tarnex T [--dense N] [--growth F] [--outside N]
"""
import errno
import os
import random
import signal
import subprocess
import threading
import time

from mountkit import (MOUNT_WAIT, Card, Failure, Mount, arguments, compare_trees, run_main,
                      tree_of)

NAMES = ["A.TXT", "B", "C.BIN", "DATA.1", "LONGNAME.XYZ"]
DIRS = ["D1", "D2", "D3"]


def make_load(seed, count):
    """[(operation, arguments)] with the expected tree before the first and after each:
    {path: bytes, or None for a directory}."""
    rnd = random.Random(seed)
    tree = {}
    states = [dict(tree)]
    load = []

    def files():
        return sorted(p for p, v in tree.items() if v is not None)

    def dirs():
        return sorted(p for p, v in tree.items() if v is None)

    def free_path(names):
        for _ in range(50):
            parent = rnd.choice([""] + dirs())
            path = os.path.join(parent, rnd.choice(names))
            if path not in tree:
                return path
        return None

    while len(load) < count:
        choice = rnd.random()
        op = None
        if choice < 0.2 or not files():
            path = free_path(NAMES)
            if path:
                op = ("create", path)
                tree[path] = b""
        elif choice < 0.5:
            path = rnd.choice(files())
            old = tree[path]
            offset = rnd.choice([0, len(old), rnd.randint(0, len(old)), len(old) + 3000])
            data = rnd.randbytes(rnd.choice([1, 700, 4096, 40000]))
            op = ("write", path, offset, data, rnd.random() < 0.25)  # then fsync
            grown = old + bytes(max(0, offset - len(old)))
            tree[path] = grown[:offset] + data + grown[offset + len(data):]
        elif choice < 0.6:
            path = rnd.choice(files())
            size = rnd.choice([0, len(tree[path]) // 2, len(tree[path]) + 5000])
            op = ("truncate", path, size)
            tree[path] = (tree[path] + bytes(max(0, size - len(tree[path]))))[:size]
        elif choice < 0.75:
            source = rnd.choice(files())
            targets = [p for p in files() if p != source]
            target = rnd.choice(targets) if targets and rnd.random() < 0.4 else free_path(NAMES)
            if target:
                op = ("rename", source, target)
                tree[target] = tree.pop(source)
        elif choice < 0.82:
            path = rnd.choice(files())
            op = ("unlink", path)
            del tree[path]
        elif choice < 0.9:
            path = free_path(DIRS)
            if path and path.count("/") < 2:
                op = ("mkdir", path)
                tree[path] = None
        elif choice < 0.95:
            empty = [d for d in dirs() if not any(p.startswith(d + "/") for p in tree)]
            if empty:
                path = rnd.choice(empty)
                op = ("rmdir", path)
                del tree[path]
        else:
            op = ("chmod", rnd.choice(files()), rnd.choice([0o444, 0o644]))
        if op:
            load.append(op)
            states.append(dict(tree))
    return load, states


def perform(root, op):
    kind, path = op[0], os.path.join(root, op[1])
    if kind == "create":
        os.close(os.open(path, os.O_CREAT | os.O_EXCL | os.O_WRONLY))
    elif kind == "write":
        fd = os.open(path, os.O_WRONLY)
        try:
            os.pwrite(fd, op[3], op[2])
            if op[4]:
                os.fsync(fd)
        finally:
            os.close(fd)
    elif kind == "truncate":
        os.truncate(path, op[2])
    elif kind == "rename":
        os.rename(path, os.path.join(root, op[2]))
    elif kind == "unlink":
        os.unlink(path)
    elif kind == "mkdir":
        os.mkdir(path)
    elif kind == "rmdir":
        os.rmdir(path)
    elif kind == "chmod":
        os.chmod(path, op[2])


class Runner:
    """Runs the load on a mount; `begun` is the index of the operation under way, or
    the number of operations when all ended."""

    def __init__(self, root, load, daemon):
        self.root, self.load, self.daemon = root, load, daemon
        self.begun = 0
        self.error = None

    def run(self):
        for index, op in enumerate(self.load):
            self.begun = index
            try:
                perform(self.root, op)
            except OSError as error:
                # A dead daemon answers ENOTCONN; a request cut short says ECONNABORTED, or
                # EIO for a write the kernel sent as direct I/O. Any other answer, or EIO
                # from a daemon still alive, is a failure.
                dead = self.daemon.poll() is not None or self.daemon_dies()
                if not dead or error.errno not in (errno.ENOTCONN, errno.ECONNABORTED,
                                                   errno.EIO):
                    self.error = "%r: %s" % (op[:3], error)
                return False
        self.begun = len(self.load)
        return True


    def daemon_dies(self):
        """Whether the daemon ends within the mount's wait: an error may reach the load
        just before the killed process is reaped."""
        try:
            self.daemon.wait(timeout=MOUNT_WAIT)
            return True
        except subprocess.TimeoutExpired:
            return False


def as_tree(state):
    return {p: (None if v is None else (v,)) for p, v in state.items()}


def acceptable(found, load, states, begun):
    """Whether a tree read after a cut is the one before or after the operation under
    way (for a rename: also the one with both names)."""
    if as_tree(states[begun]) == found:
        return True
    if begun == len(load):
        return False
    if as_tree(states[begun + 1]) == found:
        return True
    op = load[begun]
    if op[0] == "rename":
        both = dict(states[begun + 1])
        both[op[1]] = states[begun][op[1]]
        return as_tree(both) == found
    return False


def after_cut(a, card, mnt, load, states, begun, what):
    card.check()
    copied = tree_of(card.copy_out())
    with Mount(a.ffs2mount, card.image, mnt):
        shown = tree_of(mnt)
    compare_trees(copied, shown, what + ": /CF against the new mount")
    if not acceptable(shown, load, states, begun):
        expected = as_tree(states[begun])
        for path in sorted(set(expected) & set(shown)):
            if expected[path] != shown[path] and expected[path] is not None and shown[path]:
                after = states[begun + 1].get(path) if begun < len(load) else None
                print("%s: %d bytes before, %s after, %d found" % (
                    path, len(expected[path][0]), None if after is None else len(after),
                    len(shown[path][0])))
        compare_trees(expected, shown, "%s: operation %d %r under way; before it" % (
            what, begun, load[begun][:3] if begun < len(load) else None))


def main():
    def extra(ap):
        ap.add_argument("--seed", type=int, default=3)
        ap.add_argument("--operations", type=int, default=120)
        ap.add_argument("--dense", type=int, default=40)
        ap.add_argument("--growth", type=float, default=1.25)
        ap.add_argument("--outside", type=int, default=6)
    a = arguments(extra)
    load, states = make_load(a.seed, a.operations)
    card = Card(a.tarnex, size="8M", erase_block="16K")
    try:
        card.format()
        blank = card.image_bytes()
        mnt = os.path.join(card.work, "mnt")
        cuts, n, completed = 0, 1, False
        while not completed:
            with open(card.image, "wb") as fh:
                fh.write(blank)
            env = dict(os.environ, FFS2MOUNT_TEST_CUT_AFTER_WRITES=str(n))
            mount = Mount(a.ffs2mount, card.image, mnt, env=env)
            runner = Runner(mnt, load, mount.proc)
            completed = runner.run()
            if runner.error:
                mount.kill()
                raise Failure("cut after write %d: %s" % (n, runner.error))
            if completed:
                mount.stop()
            else:
                mount.proc.wait()
                if mount.proc.returncode != -signal.SIGKILL:
                    raise Failure("the daemon ended with %d, not by its cut" % mount.proc.returncode)
                mount.kill()
                cuts += 1
            after_cut(a, card, mnt, load, states, runner.begun, "cut after write %d" % n)
            n = n + 1 if n < a.dense else max(n + 1, int(n * a.growth))
        last = n
        # Killed from outside while an operation of the load is under way.
        rnd = random.Random(a.seed)
        for k in sorted(rnd.sample(range(len(load)), a.outside)):
            with open(card.image, "wb") as fh:
                fh.write(blank)
            mount = Mount(a.ffs2mount, card.image, mnt)
            runner = Runner(mnt, load, mount.proc)
            thread = threading.Thread(target=runner.run)
            thread.start()
            while runner.begun < k and thread.is_alive():
                time.sleep(0.0005)
            mount.proc.send_signal(signal.SIGKILL)
            thread.join()
            mount.kill()
            if runner.error:
                raise Failure("killed at operation %d: %s" % (k, runner.error))
            after_cut(a, card, mnt, load, states, runner.begun, "killed at operation %d" % k)
        print("%d operations; %d cuts inside the daemon (writes 1 to %d), %d kills from outside"
              % (len(load), cuts, last, a.outside))
    finally:
        card.remove()


if __name__ == "__main__":
    run_main(main)
