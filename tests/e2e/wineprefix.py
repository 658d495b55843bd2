#!/usr/bin/env python3
"""A throw-away wine prefix in which the end-to-end cases run the Windows build.

    wineprefix.py setup DIR     makes a fresh prefix in DIR and leaves its wine server
                                running, so that every case of the suite reuses both
    wineprefix.py cleanup DIR   ends the prefix's wine server and removes DIR

Making a prefix takes seconds; running a program in a prepared prefix whose server is
already up takes a fraction of one. A prefix is therefore made once per test run (a
CTest fixture) and shared by all cases.

Wine's own error messages stay on (WINEDEBUG "-all,err+all": "-all" first, which also
keeps Debian's wrapper from printing its hint about 32-bit wine). A healthy run prints none;
when wine fails to start a program it says so in them, and `wine_messages` parts them from
what the program printed. The wine server's own complaints go to SERVER_LOG in the prefix.

Wine sets some environment variables from the prefix's registry, over the values a case
hands over: LOCALAPPDATA (the profile's folder, which every case would share) and COMSPEC.
Setup removes those values, so what a case hands over reaches the program. LOCALAPPDATA
comes back when the wine server starts anew: the server is kept running until cleanup,
and the runner checks afterwards that the profile's folder got nothing.
"""
import os
import re
import shutil
import subprocess
import sys

# Registry values that wine would put in place of the environment a case hands over.
REGISTRY_ENVIRONMENT = [
    (r"HKCU\Volatile Environment", "LOCALAPPDATA"),
    (r"HKLM\System\CurrentControlSet\Control\Session Manager\Environment", "ComSpec"),
]
SERVER_TIMEOUT = 60
BOOT_TIMEOUT = 300
SERVER_LOG = "wineserver.log"
# A line of wine's debugging output: thread id, class, channel.
WINE_MESSAGE = re.compile(rb"^[0-9a-f]{4,}:(err|warn|fixme|trace):[a-z0-9_]+:")


def wine_environment(prefix: str, base=None) -> dict:
    env = dict(os.environ if base is None else base)
    env.update({
        "WINEPREFIX": prefix,
        "WINEDEBUG": "-all,err+all",
        # No .NET or HTML engine: nothing to offer for download while the prefix is made.
        "WINEDLLOVERRIDES": "mscoree,mshtml=d",
    })
    return env


def windows_path(path: str) -> str:
    """The path under wine's drive Z:, which maps the whole file system."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def wine_messages(stderr: bytes):
    """Splits a run's standard error into wine's own message lines and the rest."""
    wine, program = [], []
    for line in stderr.splitlines(True):
        (wine if WINE_MESSAGE.match(line) else program).append(line)
    return b"".join(wine), b"".join(program)


def server_log_size(prefix: str) -> int:
    try:
        return os.path.getsize(os.path.join(prefix, SERVER_LOG))
    except OSError:
        return 0


def server_log_since(prefix: str, size: int) -> str:
    """What the prefix's wine server has written to its log past `size` bytes."""
    try:
        with open(os.path.join(prefix, SERVER_LOG), "rb") as fh:
            fh.seek(size)
            return fh.read().decode("latin-1")
    except OSError:
        return ""


def profile_local_appdata(prefix: str) -> list:
    """The local application-data folder of every user profile of the prefix."""
    users = os.path.join(prefix, "drive_c", "users")
    names = sorted(os.listdir(users)) if os.path.isdir(users) else []
    return [os.path.join(users, name, "AppData", "Local") for name in names]


def _quiet(command, env, timeout, check=True, detaches=False, stderr=None):
    # A program that leaves a process behind (the wine server) must not be handed a pipe:
    # the read would wait for that process to end.
    if stderr is None:
        stderr = subprocess.DEVNULL if detaches else subprocess.PIPE
    return subprocess.run(command, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=stderr,
                          timeout=timeout, check=check)


def setup(prefix: str) -> None:
    cleanup(prefix)
    os.makedirs(prefix)
    # The profile folders wine links to the home directory link to one inside the prefix.
    home = os.path.join(prefix, "home")
    os.makedirs(home)
    env = wine_environment(prefix)
    env["HOME"] = home
    env.pop("DISPLAY", None)  # no window while the prefix is made
    # Persistent until cleanup, so that the prefix is booted once, not once per case.
    with open(os.path.join(prefix, SERVER_LOG), "ab") as log:
        _quiet(["wineserver", "-p"], env, SERVER_TIMEOUT, detaches=True, stderr=log)
    _quiet(["wineboot", "-i"], env, BOOT_TIMEOUT, detaches=True)
    for key, value in REGISTRY_ENVIRONMENT:
        _quiet(["wine", "reg", "delete", key, "/v", value, "/f"], env, SERVER_TIMEOUT,
               detaches=True)


def cleanup(prefix: str) -> None:
    if not os.path.isdir(prefix):
        return
    env = wine_environment(prefix)
    for step in (["wineserver", "-k"], ["wineserver", "-w"]):
        _quiet(step, env, SERVER_TIMEOUT, check=False)
    shutil.rmtree(prefix, ignore_errors=True)


def main() -> int:
    if len(sys.argv) != 3 or sys.argv[1] not in ("setup", "cleanup"):
        print("usage: wineprefix.py setup|cleanup DIR", file=sys.stderr)
        return 2
    missing = [tool for tool in ("wine", "wineboot", "wineserver") if not shutil.which(tool)]
    if missing:
        print("not installed: " + ", ".join(missing), file=sys.stderr)
        return 1
    prefix = os.path.abspath(sys.argv[2])
    try:
        (setup if sys.argv[1] == "setup" else cleanup)(prefix)
    except subprocess.CalledProcessError as error:
        print("%s failed with status %d: %s" % (
            " ".join(error.cmd), error.returncode,
            (error.stderr or b"").decode("latin-1").strip()), file=sys.stderr)
        return 1
    except subprocess.TimeoutExpired as error:
        print("%s did not end" % " ".join(error.cmd), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
