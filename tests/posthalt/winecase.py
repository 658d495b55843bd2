"""Shared harness of the restart program's wine cases.

Each test_*.py script is one scenario. It runs posthalt.exe of the Windows build inside a
wine prefix of its own (created for the run, removed afterwards) under an X server, with
the test helper posthalt_testwindow.exe standing in for the installer:

    xvfb-run -a python3 test_x.py --bin build-win/bin [--template DIR]

Making a prefix takes seconds; a test run makes one template first ("winecase.py template
DIR", a CTest fixture) and each case clones it with --template, which takes an instant.

Exit status: 0 passed, 1 failed, 77 skipped (no wine, no X display, no Windows build).

What wine does with a restart request: ExitWindowsEx starts "wineboot --end-session" in the
prefix. It sends every top-level window the end-of-session query and, where the answer is
yes, ends that window's process (exit code 0); console programs without windows go on,
the wine server keeps running and nothing is run from RunOnce. The cases therefore start
the windows that must outlive a run with --refuse-end-session, and take a
"query-end-session" line from such a window as the sign that a restart was requested.
That a restart was not requested is seen without watching the clock: WinePrefix.settle
waits until every end-of-session run has ended and the window has printed what it got.
"""
import argparse
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time

# The wine settings of tarnex's own wine cases: quiet, no downloads offered.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "e2e"))
from wineprefix import wine_environment  # noqa: E402

SKIPPED = 77
RUNONCE_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\RunOnce"
CODE_PAGE_KEY = r"HKLM\System\CurrentControlSet\Control\Nls\CodePage"
ENVIRONMENT_KEY = r"HKCU\Environment"
RUNONCE_VALUE = "posthalt_del"
ENDED_EXIT_CODE = 0xFFFFFFFF

# How long the cases give wine to deliver what is expected.
DELIVERY_TIMEOUT = 30.0


class CaseFailure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise CaseFailure(message)


class WindowProgram:
    """A test helper started through the helper's "run" mode, which reports the exit code
    of the program as Windows sees it."""

    def __init__(self, popen, name, title):
        self.name = name
        self.title = title
        self._popen = popen
        self._lines = []
        self._arrivals = queue.Queue()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.pid = None

    def _read(self):
        for raw in self._popen.stdout:
            line = raw.decode("latin-1").rstrip("\r\n")
            self._lines.append(line)
            self._arrivals.put(line)
        self._arrivals.put(None)

    def lines(self):
        return list(self._lines)

    def wait_for_line(self, predicate, timeout):
        """True once a line (seen before or arriving within timeout) satisfies predicate."""
        if any(predicate(line) for line in self._lines):
            return True
        deadline = time.monotonic() + timeout
        while True:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                return False
            try:
                line = self._arrivals.get(timeout=remaining)
            except queue.Empty:
                return False
            if line is None:
                return any(predicate(seen) for seen in self._lines)
            if predicate(line):
                return True

    def wait_ready(self, timeout=DELIVERY_TIMEOUT):
        check(self.wait_for_line(lambda line: line.startswith("ready "), timeout),
              "%s: window did not come up; output %r" % (self.name, self.lines()))
        ready = next(line for line in self._lines if line.startswith("ready "))
        self.pid = int(ready.split()[1])
        return self

    def running(self):
        return self._popen.poll() is None

    def exit_code(self, timeout=DELIVERY_TIMEOUT):
        """The 32-bit exit code Windows reports for the program, and the exit status of the
        wine process on this side; None while it is still running after timeout."""
        try:
            status = self._popen.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None
        self._reader.join(timeout=5)
        codes = [line for line in self._lines if line.startswith("exit-code ")]
        check(codes, "%s: ended without reporting an exit code; output %r"
              % (self.name, self.lines()))
        return int(codes[-1].split()[1], 16), status

    def stop(self):
        if self.running():
            self._popen.kill()
            self._popen.wait()


# Files of a prefix that wine only ever reads (program images): a clone shares them with its
# template through hard links. Everything else (the registry, ini files) is copied, so that
# a case can change it without touching the template.
SHARED_SUFFIXES = (".dll", ".exe", ".drv", ".sys", ".ocx", ".cpl", ".acm", ".ax", ".tlb",
                   ".ds", ".com", ".mui", ".tsp", ".ime", ".msstyles", ".vxd")


def make_template(directory):
    """Makes a prefix once for all cases of a test run; each case clones it. The wine
    server is waited for, so the registry is on disk when the first case copies it."""
    env = wine_environment(directory)
    quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                 stderr=subprocess.DEVNULL)
    subprocess.run(["wineboot", "-i"], env=env, timeout=300, check=True, **quiet)
    subprocess.run(["wineserver", "-w"], env=env, timeout=120, check=True, **quiet)


def clone_prefix(template, directory):
    """A prefix of its own for one case, in an instant: see SHARED_SUFFIXES."""
    def clone_file(source, target):
        if source.lower().endswith(SHARED_SUFFIXES):
            try:
                os.link(source, target)
                return
            except OSError:  # no hard links here: a copy serves as well, only slower
                pass
        shutil.copy2(source, target)
    shutil.copytree(template, directory, symlinks=True, copy_function=clone_file,
                    dirs_exist_ok=True)


class WinePrefix:
    def __init__(self, bin_dir, unix_locale=None, template=None):
        self.bin_dir = bin_dir
        self.helper = os.path.join(bin_dir, "posthalt_testwindow.exe")
        self.posthalt = os.path.join(bin_dir, "posthalt.exe")
        # A clone lives beside its template, on the same file system, for the hard links.
        self.root = tempfile.mkdtemp(
            prefix="posthalt-wine-",
            dir=os.path.dirname(os.path.abspath(template)) if template is not None else None)
        self.env = wine_environment(self.root)
        if unix_locale is not None:
            # Wine takes the prefix's code pages, and how it reads our arguments and file
            # names, from the locale.
            self.env["LC_ALL"] = unix_locale
        self._programs = []
        try:
            self._start(template)
        except BaseException:
            self.close()
            raise

    def _start(self, template):
        if template is not None:
            clone_prefix(template, self.root)
        # One persistent wine server for the whole case, so that nothing restarts in
        # between. It goes to the background and must not hold our pipes open.
        subprocess.run(["wineserver", "-p"], env=self.env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60,
                       check=True)
        # Wine's own processes (services, the desktop) start with the first program and
        # keep the handles they inherit: they are started here, without our pipes, from
        # the template or with a prefix made anew.
        boot = ["wineboot"] if template is not None else ["wineboot", "-i"]
        subprocess.run(boot, env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=300, check=True)

    # -- running things ---------------------------------------------------------------

    def _run(self, command, timeout=120, check_status=True):
        result = subprocess.run(command, env=self.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                timeout=timeout)
        if check_status and result.returncode != 0:
            raise CaseFailure("%s failed with status %d: %s" % (
                " ".join(command), result.returncode,
                result.stderr.decode("latin-1").strip()))
        return result

    def wine(self, *arguments, timeout=120, check_status=True):
        return self._run(["wine"] + list(arguments), timeout=timeout, check_status=check_status)

    def wine_tool(self, name, *arguments, check_status=True):
        """One of the prefix's own programs (reg, cmd), started by its file: a bare name
        would go through wine's start program and the shell's search, which under load has
        been seen to fail with "ShellExecuteEx failed" before the program ran."""
        program = self.host_path("C:\\windows\\system32\\%s.exe" % name)
        return self.wine(program, *arguments, check_status=check_status)

    def close(self):
        for program in self._programs:
            program.stop()
        subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)
        subprocess.run(["wineserver", "-w"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)
        shutil.rmtree(self.root, ignore_errors=True)

    # -- files ---------------------------------------------------------------------

    def host_path(self, windows_path):
        """The file behind a C: path of the prefix."""
        check(windows_path[:3].upper() == "C:\\", "not a C: path: %r" % windows_path)
        parts = [part for part in windows_path[3:].split("\\") if part]
        return os.path.join(self.root, "drive_c", *parts)

    def install(self, source, windows_path):
        target = self.host_path(windows_path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(source, target)
        return windows_path

    def install_posthalt(self, windows_path):
        return self.install(self.posthalt, windows_path)

    def install_window_program(self, windows_path):
        return self.install(self.helper, windows_path)

    def temp_directory(self):
        """The temporary directory of the prefix's user, as a Windows path."""
        out = self.wine_tool("cmd", "/c", "echo %TEMP%").stdout.decode("latin-1").strip()
        check(out[:3].upper() == "C:\\", "unexpected temporary directory %r" % out)
        return out

    def set_temp_directory(self, windows_path):
        """Makes windows_path (created if missing) the user's temporary directory for the
        programs started from now on."""
        os.makedirs(self.host_path(windows_path), exist_ok=True)
        for name in ("TEMP", "TMP"):
            self.wine_tool("reg", "add", ENVIRONMENT_KEY, "/v", name, "/t", "REG_SZ",
                      "/d", windows_path, "/f")

    def code_pages(self):
        """(ANSI, OEM) code page numbers of the prefix."""
        pages = []
        for name in ("ACP", "OEMCP"):
            value = self.query_value(CODE_PAGE_KEY, name)
            check(value is not None and value[1].isdigit(), "no code page %s: %r" % (name, value))
            pages.append(int(value[1]))
        return tuple(pages)

    def snapshot(self):
        """Every file under drive_c with its size and modification time."""
        files = {}
        drive = os.path.join(self.root, "drive_c")
        for directory, _, names in os.walk(drive):
            for name in names:
                path = os.path.join(directory, name)
                try:
                    info = os.lstat(path)
                except FileNotFoundError:
                    continue
                files[os.path.relpath(path, drive)] = (info.st_size, info.st_mtime_ns)
        return files

    # -- windows and programs ------------------------------------------------------------

    def start_window(self, program, title, *options):
        """Starts the helper at the Windows path program with a window titled title."""
        popen = subprocess.Popen(["wine", self.helper, "run", program, "open", title]
                                 + list(options),
                                 env=self.env, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        window = WindowProgram(popen, "%s (%s)" % (program, title), title)
        self._programs.append(window)
        return window.wait_ready()

    def settle(self, window):
        """Waits until every restart request made so far has run its course: wine's
        end-of-session runs have all ended, and window has printed every query they sent
        it. What must not happen after a run is then either in window.lines() or did not
        happen, without watching the clock for it."""
        settled = window.lines().count("settled")
        self.wine(self.helper, "settle", window.title, timeout=DELIVERY_TIMEOUT * 2)
        check(window.wait_for_line(
                  lambda line: window.lines().count("settled") > settled, DELIVERY_TIMEOUT),
              "%s: did not settle; output %r" % (window.name, window.lines()))

    def window_owners(self, title):
        """Process ids of the windows titled title, in the order a continued search gives."""
        out = self.wine(self.helper, "list", title).stdout.decode("latin-1")
        return [int(line) for line in out.split()]

    def run_posthalt(self, program, arguments, timeout=120):
        """Runs posthalt at the Windows path program; returns its 32-bit exit code and how
        long the run took in seconds."""
        started = time.monotonic()
        result = self._run(["wine", self.helper, "run", program] + list(arguments),
                           timeout=timeout, check_status=False)
        elapsed = time.monotonic() - started
        out = result.stdout.decode("latin-1")
        codes = [line for line in out.splitlines() if line.startswith("exit-code ")]
        check(codes, "posthalt %r did not run: %r %r" % (
            arguments, out, result.stderr.decode("latin-1")))
        return int(codes[-1].split()[1], 16), elapsed

    # -- registry ------------------------------------------------------------------

    def add_key(self, key):
        self.wine_tool("reg", "add", key, "/f")

    def delete_value(self, key, name):
        self.wine_tool("reg", "delete", key, "/v", name, "/f", check_status=False)

    def delete_key(self, key):
        self.wine_tool("reg", "delete", key, "/f", check_status=False)

    def key_exists(self, key):
        return self.wine_tool("reg", "query", key, check_status=False).returncode == 0

    def query_value(self, key, name):
        """(type, data) of a value, or None when the key or the value is missing."""
        result = self.wine_tool("reg", "query", key, "/v", name, check_status=False)
        if result.returncode != 0:
            said = (result.stdout + result.stderr).decode("latin-1")
            # Only reg's own answer for a missing key or value means "missing": a query
            # that failed for another reason must not pass for one.
            if "Unable to find the specified registry" in said:
                return None
            raise CaseFailure("reg query %s /v %s failed with status %d: %s" % (
                key, name, result.returncode, said.strip()))
        for line in result.stdout.decode("latin-1").splitlines():
            fields = line.strip().split("    ", 2)
            if len(fields) == 3 and fields[0] == name:
                return fields[1], fields[2]
            if len(fields) == 2 and fields[0] == name:
                return fields[1], ""
        return None


def run_case(scenario, unix_locale=None):
    """Parses the command line, makes a prefix, runs scenario(prefix) and exits. With
    unix_locale, every wine program of the case runs in that locale (LC_ALL)."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True,
                        help="folder with posthalt.exe and posthalt_testwindow.exe")
    parser.add_argument("--template",
                        help="a prefix made by 'winecase.py template', cloned for the case "
                             "instead of making one")
    options = parser.parse_args()
    name = os.path.basename(sys.argv[0])

    missing = [tool for tool in ("wine", "wineboot", "wineserver") if not shutil.which(tool)]
    if missing:
        print("%s: skipped, not installed: %s" % (name, ", ".join(missing)))
        sys.exit(SKIPPED)
    if not os.environ.get("DISPLAY"):
        print("%s: skipped, no X display (run it under xvfb-run -a)" % name)
        sys.exit(SKIPPED)
    for program in ("posthalt.exe", "posthalt_testwindow.exe"):
        if not os.path.isfile(os.path.join(options.bin, program)):
            print("%s: skipped, %s not built in %s" % (name, program, options.bin))
            sys.exit(SKIPPED)

    prefix = None
    try:
        prefix = WinePrefix(os.path.abspath(options.bin), unix_locale, options.template)
        scenario(prefix)
    except CaseFailure as failure:
        print("%s: FAILED: %s" % (name, failure))
        sys.exit(1)
    except (subprocess.TimeoutExpired, subprocess.CalledProcessError) as error:
        print("%s: FAILED: %s" % (name, error))
        sys.exit(1)
    finally:
        if prefix is not None:
            prefix.close()
    print("%s: passed" % name)


if __name__ == "__main__":
    # winecase.py template DIR | remove DIR: the prefix the cases of one test run clone.
    if len(sys.argv) != 3 or sys.argv[1] not in ("template", "remove"):
        sys.exit("usage: winecase.py template DIR | remove DIR")
    if sys.argv[1] == "template":
        shutil.rmtree(sys.argv[2], ignore_errors=True)
        make_template(sys.argv[2])
    else:
        shutil.rmtree(sys.argv[2], ignore_errors=True)
