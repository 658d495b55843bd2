#!/usr/bin/env python3
"""The mount and tarnex never hold one card image at once; each refuses clearly.

- While the image is mounted, tarnex commands that take the card (/DD, /CC, /CH) end with
  message 33 ("Card in the drive 'E' is used by another procces.") and status 33, and the
  image is unchanged; after the unmount the same command runs.
- While a tarnex run holds the card (/ES:0 waiting at its question on a terminal),
  ffs2mount refuses with one line on standard error and status 1, and mounts nothing;
  once tarnex has ended, the mount succeeds.
"""
import os
import pty
import select
import signal
import subprocess
import time

from mountkit import Card, Failure, Mount, arguments, is_mounted, run_main, unmount

REFUSED = "ERROR:   Card in the drive 'E' is used by another procces."


def read_until(master, text, seconds=30):
    output = b""
    end = time.monotonic() + seconds
    while text.encode() not in output:
        left = end - time.monotonic()
        if left <= 0:
            raise Failure("waited in vain for %r; got %r" % (text, output))
        ready, _, _ = select.select([master], [], [], left)
        if ready:
            try:
                data = os.read(master, 4096)
            except OSError:
                data = b""
            if not data:
                raise Failure("the terminal closed before %r; got %r" % (text, output))
            output += data
    return output


def main():
    a = arguments()
    card = Card(a.tarnex, size="1M").format()
    mnt = os.path.join(card.work, "mnt")
    try:
        with Mount(a.ffs2mount, card.image, mnt):
            with open(os.path.join(mnt, "KEEP.TXT"), "w") as fh:
                fh.write("kept")
            before = card.image_bytes()
            for command in (["/DD:0"], ["/CH:0"], ["/CC:0", "/CD:" + mnt]):
                status, lines = card.run(*command)
                if status != 33 or REFUSED not in lines:
                    raise Failure("tarnex %s on a mounted image: status %d\n%s"
                                  % (" ".join(command), status, "\n".join(lines)))
            if card.image_bytes() != before:
                raise Failure("a refused tarnex run changed the mounted image")
        if not any(line.startswith("KEEP     TXT") for line in card.ok("/DD:0")):
            raise Failure("/DD after the unmount does not list KEEP.TXT")

        # tarnex holds the card while it asks whether to erase it.
        pid, master = pty.fork()
        if pid == 0:
            try:
                env = card.env()
                os.chdir(card.work)
                os.execve(a.tarnex, [a.tarnex, "/ES:0"], env)
            finally:
                os._exit(127)
        try:
            read_until(master, "Proceed with Erase?")
            os.makedirs(mnt, exist_ok=True)
            proc = subprocess.run([a.ffs2mount, card.image, mnt], capture_output=True,
                                  stdin=subprocess.DEVNULL, timeout=60)
            lines = proc.stderr.decode("latin-1").splitlines()
            if proc.returncode != 1 or len(lines) != 1 or "in use" not in lines[0] \
                    or proc.stdout:
                raise Failure("ffs2mount on a held card: status %d, %r"
                              % (proc.returncode, proc.stderr))
            if is_mounted(mnt):
                raise Failure("ffs2mount refused but mounted")
            os.write(master, b"N")
            _, status = os.waitpid(pid, 0)
            pid = None
            if os.waitstatus_to_exitcode(status) != 41:
                raise Failure("tarnex /ES:0 answered N ended with %d"
                              % os.waitstatus_to_exitcode(status))
        finally:
            if pid:
                os.kill(pid, signal.SIGKILL)
                os.waitpid(pid, 0)
            os.close(master)
        with Mount(a.ffs2mount, card.image, mnt):
            if os.listdir(mnt) != ["KEEP.TXT"]:
                raise Failure("after tarnex ended, the mount shows %r" % os.listdir(mnt))
    finally:
        unmount(mnt)
        card.remove()


if __name__ == "__main__":
    run_main(main)
