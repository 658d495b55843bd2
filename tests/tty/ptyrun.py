"""Runs a program on a pseudo-terminal of a set size, for the tty test scripts.

The child gets the terminal as its controlling terminal, standard input, output and error.
Output post-processing (LF to CR LF) is switched off on the terminal, so the bytes read
from the master are exactly the bytes the program wrote.
"""
import argparse
import fcntl
import os
import pty
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time


def arguments():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tarnex", required=True)
    ap.add_argument("--probe", required=True)
    return ap.parse_args()


def isolated_env(directory):
    """The environment with the user's data and temporary directories moved into
    directory, so a run never touches the real ones (the card bay keeps its image there),
    and tarnex on the test clock."""
    env = dict(os.environ)
    env.pop("CARDBAY", None)
    env["HOME"] = directory
    env["XDG_DATA_HOME"] = os.path.join(directory, "data")
    env["TMPDIR"] = directory
    env.pop("XDG_RUNTIME_DIR", None)  # the print lock's directory would be there
    # The test clock: countdowns and pauses are printed as ever but pass at once.
    env["TARNEX_TEST_CLOCK"] = "virtual"
    return env


class PtyProcess:
    def __init__(self, argv, rows=10, cols=80, stdout_fd=None):
        self.directory = tempfile.mkdtemp(prefix="tarnex-tty-")
        env = isolated_env(self.directory)
        pid, fd = pty.fork()
        if pid == 0:
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
                attrs = termios.tcgetattr(0)
                attrs[1] &= ~termios.ONLCR
                # Ctrl+C would otherwise make the terminal throw away output the test has
                # not read yet, and the test would see lines the program did print go missing.
                attrs[3] |= termios.NOFLSH
                termios.tcsetattr(0, termios.TCSANOW, attrs)
                if stdout_fd is not None:
                    os.dup2(stdout_fd, 1)
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        self.pid = pid
        self.fd = fd
        self.output = b""   # everything read so far
        self.seen = 0       # how far read_until has consumed
        self.status = None

    def _read_some(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.fd, 4096)
        except OSError:  # EIO: the child has closed the terminal
            data = b""
        if not data:
            return None
        self.output += data
        return True

    def read_until(self, pattern, timeout=5.0):
        """Returns the output from the last match up to and including pattern."""
        deadline = time.monotonic() + timeout
        while True:
            at = self.output.find(pattern, self.seen)
            if at >= 0:
                chunk = self.output[self.seen:at + len(pattern)]
                self.seen = at + len(pattern)
                return chunk
            left = deadline - time.monotonic()
            if left <= 0 or self._read_some(left) is None:
                raise AssertionError("no %r within %.1f s; output so far: %r"
                                     % (pattern, timeout, self.output[self.seen:]))

    def read_quietly(self, seconds):
        """Whatever arrives within the given time (expected to be nothing, usually)."""
        deadline = time.monotonic() + seconds
        start = len(self.output)
        while True:
            left = deadline - time.monotonic()
            if left <= 0 or self._read_some(left) is None:
                return self.output[start:]

    def send(self, data):
        os.write(self.fd, data)

    @property
    def printed(self):
        """The output without the terminal's own echo of Ctrl+C, which lands wherever the
        program's output happens to be when the key is taken in, even inside a line."""
        return self.output.replace(b"^C", b"")

    def modes(self):
        """The terminal's local modes (lflag), as the program left them."""
        return termios.tcgetattr(self.fd)[3]

    def wait(self, timeout=10.0):
        """Waits for the end; returns ("exit", code) or ("signal", number)."""
        deadline = time.monotonic() + timeout
        while True:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                break
            if time.monotonic() > deadline:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
                raise AssertionError("the program did not end; output: %r" % self.output)
            self._read_some(0.05)
        while self._read_some(0.05):
            pass
        if os.WIFSIGNALED(status):
            self.status = ("signal", os.WTERMSIG(status))
        else:
            self.status = ("exit", os.WEXITSTATUS(status))
        return self.status

    def close(self):
        try:
            os.close(self.fd)
        except OSError:
            pass
        if self.status is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
            except OSError:
                pass
        shutil.rmtree(self.directory, ignore_errors=True)


def run_without_terminal(argv, timeout=10.0):
    """Runs argv with no controlling terminal at all; returns (status, stdout bytes)."""
    directory = tempfile.mkdtemp(prefix="tarnex-tty-")
    try:
        proc = subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True,
                              start_new_session=True, timeout=timeout,
                              env=isolated_env(directory))
    finally:
        shutil.rmtree(directory, ignore_errors=True)
    return proc.returncode, proc.stdout


def main(tests):
    """Runs each test function with the parsed arguments; reports and sets the status."""
    args = arguments()
    failed = 0
    for test in tests:
        try:
            test(args)
            print("ok   %s" % test.__name__)
        except AssertionError as error:
            failed += 1
            print("FAIL %s: %s" % (test.__name__, error))
    sys.exit(1 if failed else 0)
