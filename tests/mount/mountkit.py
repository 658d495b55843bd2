"""What the mount tests share: a card image made by tarnex in a bay of its own, the
image mounted by ffs2mount in the foreground (so a test holds the daemon's process and
sees how it ended), trees read back, and the unmount that every test ends with.

A machine that cannot mount (no /dev/fuse, no fusermount3) skips the tests with status 77,
unless --require-fuse (set when TARNEX_REQUIRE_FUSE is on) makes that a failure.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
MOUNT_WAIT = 10.0  # seconds the mount may take to appear; polled, never slept whole

BAY = """[services]
level = 0x0210
sockets = 1

[socket 0]
card = flash
image = socket0.img
size = {size}
erase_block = {erase_block}
drive = E
"""


class Failure(Exception):
    pass


def arguments(extra=None):
    ap = argparse.ArgumentParser()
    ap.add_argument("--ffs2mount", required=True)
    ap.add_argument("--tarnex", required=True)
    ap.add_argument("--require-fuse", action="store_true")
    if extra:
        extra(ap)
    a = ap.parse_args()
    a.ffs2mount = os.path.abspath(a.ffs2mount)
    a.tarnex = os.path.abspath(a.tarnex)
    missing = []
    if not os.path.exists("/dev/fuse"):
        missing.append("/dev/fuse")
    if shutil.which("fusermount3") is None:
        missing.append("fusermount3")
    if missing:
        message = "cannot mount here: %s missing" % " and ".join(missing)
        if a.require_fuse:
            raise SystemExit("FAIL: " + message)
        print("skipped: " + message)
        sys.exit(SKIP)
    return a


def run_main(main):
    """Runs a test's main: a Failure or assertion is one FAIL line and status 1."""
    try:
        main()
    except (Failure, AssertionError) as failure:
        print("FAIL: %s" % failure)
        sys.exit(1)
    print("ok")


class Card:
    """A bay of one FLASH socket in a work directory of its own; its image socket0.img."""

    def __init__(self, tarnex, size="4M", erase_block="64K", prefix="ffs2mount-"):
        self.tarnex = tarnex
        self.work = tempfile.mkdtemp(prefix=prefix)
        self.image = os.path.join(self.work, "socket0.img")
        with open(os.path.join(self.work, "bay.ini"), "w") as fh:
            fh.write(BAY.format(size=size, erase_block=erase_block))

    def env(self):
        return dict(os.environ, CARDBAY=os.path.join(self.work, "bay.ini"),
                    XDG_DATA_HOME=os.path.join(self.work, "data"), TMPDIR=self.work,
                    TARNEX_TEST_CLOCK="virtual", LC_ALL="C")

    def run(self, *args, cwd=None):
        """tarnex with the arguments: (status, standard output as text lines)."""
        proc = subprocess.run([self.tarnex] + list(args), cwd=cwd or self.work, env=self.env(),
                              capture_output=True, stdin=subprocess.DEVNULL, timeout=300)
        out = proc.stdout.decode("latin-1").replace("\r\n", "\n")
        if proc.stderr:
            raise Failure("tarnex %s wrote on standard error: %r" % (args, proc.stderr))
        return proc.returncode, out.splitlines()

    def ok(self, *args, cwd=None):
        status, lines = self.run(*args, cwd=cwd)
        if status != 0 or any("ERROR" in line or "failed" in line for line in lines):
            raise Failure("tarnex %s: status %d\n%s" % (" ".join(args), status, "\n".join(lines)))
        return lines

    def format(self):
        self.ok("/FF:0", "/Y")
        return self

    def image_bytes(self):
        with open(self.image, "rb") as fh:
            return fh.read()

    def copy_out(self, name="out"):
        """/CF of the whole card into a new directory of the work directory; its path."""
        target = os.path.join(self.work, name)
        shutil.rmtree(target, ignore_errors=True)
        self.ok("/CF:0", "/CD:" + name)
        return target

    def check(self):
        """The five figures of /CH, which must end without an error."""
        lines = self.ok("/CH:0")
        figures = [line for line in lines if " occupy " in line]
        if len(figures) != 5:
            raise Failure("/CH printed %r" % lines)
        return figures

    def remove(self):
        for directory, dirs, names in os.walk(self.work):
            for name in dirs + names:
                try:
                    os.chmod(os.path.join(directory, name), 0o755)
                except OSError:
                    pass
        shutil.rmtree(self.work, ignore_errors=True)


def is_mounted(path):
    path = os.path.realpath(path)
    with open("/proc/self/mountinfo") as fh:
        for line in fh:
            if line.split()[4] == path:
                return True
    return False


def unmount(path):
    """fusermount3 -u, and -uz (lazily) when that fails; nothing when nothing is mounted."""
    if not is_mounted(path):
        return
    if subprocess.run(["fusermount3", "-u", path], capture_output=True).returncode != 0:
        subprocess.run(["fusermount3", "-uz", path], capture_output=True)


class Mount:
    """ffs2mount -f IMAGE MOUNTPOINT as a child process; `with` unmounts whatever happens.

    The daemon's standard error is kept; `stop` unmounts and checks that the daemon ended
    with status 0 and said nothing (a crash or a complaint is a failure)."""

    def __init__(self, ffs2mount, image, mountpoint, options=(), env=None):
        self.mountpoint = mountpoint
        os.makedirs(mountpoint, exist_ok=True)
        self.stderr = tempfile.TemporaryFile()
        self.proc = subprocess.Popen([ffs2mount, "-f"] + list(options) + [image, mountpoint],
                                     stdin=subprocess.DEVNULL, stdout=self.stderr,
                                     stderr=self.stderr, env=env)
        end = time.monotonic() + MOUNT_WAIT
        while not is_mounted(mountpoint):
            if self.proc.poll() is not None:
                raise Failure("ffs2mount ended with status %d before mounting: %s"
                              % (self.proc.returncode, self.errors()))
            if time.monotonic() > end:
                self.kill()
                raise Failure("the mount did not appear in %g s" % MOUNT_WAIT)
            time.sleep(0.01)

    def errors(self):
        self.stderr.seek(0)
        return self.stderr.read().decode("latin-1")

    def kill(self):
        """SIGKILL to the daemon, then the dead mount taken away."""
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        unmount(self.mountpoint)

    def stop(self):
        if self.proc.poll() is None:
            result = subprocess.run(["fusermount3", "-u", self.mountpoint], capture_output=True)
            if result.returncode != 0:
                unmount(self.mountpoint)
                self.kill()
                raise Failure("fusermount3 -u failed: %s" % result.stderr.decode("latin-1"))
            try:
                self.proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.kill()
                raise Failure("ffs2mount did not end after the unmount")
        unmount(self.mountpoint)
        status, errors = self.proc.returncode, self.errors()
        if status != 0 or errors:
            raise Failure("ffs2mount ended with status %d: %s" % (status, errors))

    def __enter__(self):
        return self

    def __exit__(self, kind, value, trace):
        if kind is None:
            self.stop()
        else:
            self.kill()
        return False


def tree_of(root, times=False):
    """{relative path: None for a directory, (bytes[, mtime]) for a file}."""
    tree = {}
    for directory, dirs, names in os.walk(root):
        for name in dirs:
            tree[os.path.relpath(os.path.join(directory, name), root)] = None
        for name in names:
            path = os.path.join(directory, name)
            with open(path, "rb") as fh:
                data = fh.read()
            tree[os.path.relpath(path, root)] = (data, int(os.stat(path).st_mtime)) if times \
                else (data,)
    return tree


def compare_trees(expected, found, what):
    if expected == found:
        return
    missing = sorted(set(expected) - set(found))
    extra = sorted(set(found) - set(expected))
    differ = sorted(p for p in set(expected) & set(found) if expected[p] != found[p])
    raise Failure("%s: missing %s, unexpected %s, different %s"
                  % (what, missing[:10], extra[:10], differ[:10]))


def make_tree(root, files, seed=1):
    """A small tree of 8.3 names, as the card stores them (upper case): `files` files of
    0 to 70,000 bytes in a few nested directories."""
    import random
    rnd = random.Random(seed)
    dirs = [root]
    os.makedirs(root)
    for d in range(max(1, files // 6)):
        path = os.path.join(rnd.choice(dirs), "DIR%02d" % d)
        os.makedirs(path)
        dirs.append(path)
    for f in range(files):
        size = rnd.choice([0, 1, 100, 4096, 5000, 65535, 65536, 70000])
        with open(os.path.join(rnd.choice(dirs), "F%03d.DAT" % f), "wb") as fh:
            fh.write(rnd.randbytes(size))
    return root
