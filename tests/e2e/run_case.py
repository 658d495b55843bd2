#!/usr/bin/env python3
"""Runs one golden end-to-end case of tarnex.

A case is a directory:
  cmd          the arguments, one line, split like a POSIX shell does (shlex)
  status       the expected exit status (a number)
  stdout       the expected standard output, written in the escaped form below
  stderr       optional: the expected standard error (same form)
  bay.ini      optional: the bay file; without it the run gets a bay directory of its own
               with no bay file (CARDBAY unset, data directory pointed into the run)
  env          optional: extra environment lines NAME=VALUE
  *.hex        optional: binary inputs written as hex text; "ab.bin.hex" becomes "ab.bin"
               (whitespace and '#' comments are ignored)
  images/      optional: files copied into the run directory as they are
  *.ffs2       optional: card images described as text for tests/fuzz/ffs2_image (see
               tests/unit/ffs2/ffs2image.h); "socket0.img.ffs2" becomes "socket0.img"
  hosttree     optional: host files and directories made in the run directory before the
               run (format in hosttree.py)
  expect-tree  optional: the host trees the run directory must hold afterwards, in the
               same format; every tree whose top directory the file names is listed whole
  expect/      optional: files the run directory must hold afterwards, compared byte for
               byte (hex forms accepted: "socket0.img.hex")
  native-only  optional: the case is not run under wine; the file says why (for instance a
               POSIX symbolic link, which wine shows to the Windows program as what it
               leads to). Under --wine the case ends at once with status 77 (skipped), and
               CMakeLists.txt registers no wine test for it.

Every run is on the test clock (TARNEX_TEST_CLOCK=virtual): tarnex prints its countdowns
and makes its pauses as ever, but they pass at once.

Every file of the case is copied into a fresh temporary run directory, which is the
working directory of the run; "$RUN" in cmd, env, stdout and stderr stands for its path,
and "$/" in stdout and stderr for the host's path separator ("/", under wine "\").

The Windows build runs under wine with --wine (tarnex.exe given by --tarnex, or as the
value of --wine), in the prefix named by --wineprefix (made by wineprefix.py; without it
a prefix is made for this one run, which takes seconds). Paths are handed over as wine
maps them ("Z:\tmp\..."): "$RUN" stands for that form, CARDBAY names the bay file so,
and LOCALAPPDATA, where the default bay keeps its card, points into the run directory.
Where the builds differ by design, a case holds the Windows expectation beside the
common one:
  stdout.win32, stderr.win32   used instead of stdout and stderr under wine
  expect.win32/                used instead of expect/ under wine
  programs.win32               lines NAME=PROGRAM: an executable file of the case (a POSIX
                               script standing in for a program) is replaced in the run
                               directory by PROGRAM, a helper built beside tarnex.exe
                               (tarnex_testinterpreter.exe); an executable file without
                               such a line fails the case under wine

The escaped form of output: every line end of tarnex is CR LF, so the actual output must
have a CR before every LF; the pair is then shown as a plain line feed. Other control
bytes are shown as <CR>, <BEL>, <BS>, <ESC> or <xNN>. The comparison is therefore exact.
"""
import argparse
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

import hosttree
import wineprefix

NATIVE_ONLY = "native-only"
SKIPPED = 77
NAMES = {0x0D: "<CR>", 0x07: "<BEL>", 0x08: "<BS>", 0x1B: "<ESC>"}


def escape(data: bytes, crlf: bool) -> str:
    out = []
    i = 0
    while i < len(data):
        b = data[i]
        if crlf and b == 0x0D and i + 1 < len(data) and data[i + 1] == 0x0A:
            out.append("\n")
            i += 2
            continue
        if b == 0x0A:
            out.append("<LF>" if crlf else "\n")
        elif b in NAMES:
            out.append(NAMES[b])
        elif b < 0x20 or b >= 0x7F:
            out.append("<x%02X>" % b)
        else:
            out.append(chr(b))
        i += 1
    return "".join(out)


def unhex(text: str) -> bytes:
    digits = []
    for line in text.splitlines():
        line = line.split("#", 1)[0]
        digits.append("".join(line.split()))
    return bytes.fromhex("".join(digits))


def build_ffs2_image(tool: str, description: str) -> bytes:
    if not tool:
        raise SystemExit("the case describes a card image: --ffs2-image is needed")
    made = subprocess.run([tool, description], capture_output=True, check=True)
    return unhex(made.stdout.decode())


def prepare(case_dir: str, run_dir: str, ffs2_image: str) -> None:
    for name in os.listdir(case_dir):
        src = os.path.join(case_dir, name)
        if name in ("expect", "expect-tree", NATIVE_ONLY):
            continue
        if name == "hosttree":
            with open(src) as fh:
                hosttree.build(hosttree.parse(fh.read()), run_dir)
            continue
        if name.endswith(".ffs2"):
            with open(os.path.join(run_dir, name[:-5]), "wb") as fh:
                fh.write(build_ffs2_image(ffs2_image, src))
            continue
        if os.path.isdir(src):
            if name == "images":
                for f in os.listdir(src):
                    shutil.copy(os.path.join(src, f), os.path.join(run_dir, f))
            continue
        if name.endswith(".hex"):
            with open(src) as fh:
                data = unhex(fh.read())
            with open(os.path.join(run_dir, name[:-4]), "wb") as fh:
                fh.write(data)
        else:
            shutil.copy(src, os.path.join(run_dir, name))


def compare(label: str, expected: str, actual: str) -> bool:
    if expected == actual:
        return True
    import difflib
    sys.stdout.write("%s differs:\n" % label)
    sys.stdout.writelines(difflib.unified_diff(
        expected.splitlines(True), actual.splitlines(True), "expected", "actual"))
    sys.stdout.write("\n")
    return False


def expected_file(case: str, name: str, wine: bool) -> str:
    """The case's file or folder of that name, or its Windows variant under wine."""
    variant = os.path.join(case, name + ".win32")
    if wine and os.path.exists(variant):
        return variant
    return os.path.join(case, name)


def stray_default_bay_data(prefix: str) -> list:
    """Folders of the prefix's profiles that the default bay must never write into."""
    return [path for path in
            (os.path.join(local, "tarnex") for local in wineprefix.profile_local_appdata(prefix))
            if os.path.exists(path)]


def install_windows_programs(case: str, run_dir: str, bin_dir: str) -> bool:
    """Puts the Windows helpers in place of the case's POSIX stand-ins."""
    programs = {}
    listing = os.path.join(case, "programs.win32")
    if os.path.exists(listing):
        with open(listing) as fh:
            for line in fh:
                line = line.strip()
                if line and not line.startswith("#"):
                    name, program = line.split("=", 1)
                    programs[name.strip()] = program.strip()
    ok = True
    for name in sorted(os.listdir(case)):
        path = os.path.join(case, name)
        if os.path.isfile(path) and os.access(path, os.X_OK) and name not in programs:
            print("%s is a POSIX program: programs.win32 must name its Windows stand-in" % name)
            ok = False
    for name, program in programs.items():
        shutil.copy(os.path.join(bin_dir, program), os.path.join(run_dir, name))
    return ok


def run_case(a, case: str, run_dir: str, prefix) -> bool:
    prepare(case, run_dir, a.ffs2_image)
    wine = prefix is not None
    exe = os.path.abspath(a.wine or a.tarnex) if wine else None
    if wine and not install_windows_programs(case, run_dir, os.path.dirname(exe)):
        return False
    run_path = wineprefix.windows_path(run_dir) if wine else run_dir

    def subst(text: str) -> str:
        return text.replace("$RUN", run_path)

    def subst_output(text: str) -> str:
        return subst(text).replace("$/", "\\" if wine else "/")

    env = dict(os.environ)
    env.pop("CARDBAY", None)
    env["XDG_DATA_HOME"] = os.path.join(run_dir, "data")
    env["HOME"] = run_dir
    # The test clock: countdowns and pauses are printed as ever but pass at once.
    env["TARNEX_TEST_CLOCK"] = "virtual"
    if wine:
        # TMPDIR stays: wine looks for the prefix's server under it, and a run must find the
        # one the suite started, not start a second server on the same prefix.
        env = wineprefix.wine_environment(prefix, env)
        env["LOCALAPPDATA"] = wineprefix.windows_path(os.path.join(run_dir, "data"))
    else:
        # The print lock's directory too: it is under the runtime directory when there is one.
        env["TMPDIR"] = run_dir
        env.pop("XDG_RUNTIME_DIR", None)
    bay = os.path.join(run_dir, "bay.ini")
    if os.path.exists(bay):
        env["CARDBAY"] = wineprefix.windows_path(bay) if wine else bay
    env_file = os.path.join(case, "env")
    if os.path.exists(env_file):
        with open(env_file) as fh:
            for line in fh:
                line = line.rstrip("\n")
                if line and not line.startswith("#"):
                    k, v = line.split("=", 1)
                    env[k] = subst(v)
    # Substituted after the split: a Windows path's backslashes are not shell escapes.
    with open(os.path.join(case, "cmd")) as fh:
        args = [subst(arg) for arg in shlex.split(fh.read().strip())]
    if wine:
        program = ["wine", exe]
    else:
        program = [os.path.abspath(a.tarnex)]
    log_size = wineprefix.server_log_size(prefix) if wine else 0
    proc = subprocess.run(program + args, cwd=run_dir, env=env,
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=120,
                          start_new_session=True)
    ok = True
    if wine:
        wine_said, proc.stderr = wineprefix.wine_messages(proc.stderr)
        if wine_said:
            print("wine reported:\n" + wine_said.decode(errors="replace"))
            ok = False
    with open(os.path.join(case, "status")) as fh:
        want_status = int(fh.read().strip())
    if proc.returncode != want_status:
        print("exit status %d, expected %d" % (proc.returncode, want_status))
        ok = False
    with open(expected_file(case, "stdout", wine)) as fh:
        ok &= compare("stdout", subst_output(fh.read()), escape(proc.stdout, crlf=True))
    err_file = expected_file(case, "stderr", wine)
    if os.path.exists(err_file):
        with open(err_file) as fh:
            ok &= compare("stderr", subst_output(fh.read()), escape(proc.stderr, crlf=False))
    elif proc.stderr:
        print("unexpected stderr:\n" + proc.stderr.decode(errors="replace"))
        ok = False
    expect_dir = expected_file(case, "expect", wine)
    if os.path.isdir(expect_dir):
        for name in sorted(os.listdir(expect_dir)):
            src = os.path.join(expect_dir, name)
            if name.endswith(".hex"):
                with open(src) as fh:
                    want = unhex(fh.read())
                name = name[:-4]
            else:
                with open(src, "rb") as fh:
                    want = fh.read()
            path = os.path.join(run_dir, name)
            got = open(path, "rb").read() if os.path.exists(path) else None
            if got != want:
                print("file %s differs from expect/%s" % (path, name))
                ok = False
    tree_file = expected_file(case, "expect-tree", wine)
    if os.path.exists(tree_file):
        with open(tree_file) as fh:
            want = hosttree.parse(fh.read())
        got = hosttree.read(run_dir, hosttree.top_directories(want))
        ok &= compare("host tree", hosttree.render(want), hosttree.render(got, like=want))
    if wine:
        for path in stray_default_bay_data(prefix):
            print("the default bay wrote into the wine prefix (%s), not into the run "
                  "directory: LOCALAPPDATA was not handed over" % path)
            ok = False
        if not ok:
            said = wineprefix.server_log_since(prefix, log_size)
            print("the wine server's log during the run: " + (said or "nothing\n"))
    return ok


def main() -> int:
    ap = argparse.ArgumentParser()
    ap.add_argument("--tarnex", help="the program; under --wine, tarnex.exe")
    ap.add_argument("--wine", nargs="?", const="", default=None, metavar="TARNEX_EXE",
                    help="run the Windows build under wine")
    ap.add_argument("--wineprefix", help="a prefix made by wineprefix.py setup")
    ap.add_argument("--ffs2-image", help="the image tool, for cases with *.ffs2 images")
    ap.add_argument("case", nargs="?")
    ap.add_argument("--keep", action="store_true", help="keep the run directory")
    a = ap.parse_args()
    if a.case is None and a.wine and os.path.isdir(a.wine):
        a.case, a.wine = a.wine, ""  # "--wine CASE": the flag took the case as its value
    if a.case is None:
        ap.error("the case directory is missing")
    if not (a.tarnex or a.wine):
        ap.error("the program is missing: --tarnex, or --wine with tarnex.exe")
    case = os.path.abspath(a.case)
    native_only = os.path.join(case, NATIVE_ONLY)
    if a.wine is not None and os.path.exists(native_only):
        with open(native_only) as fh:
            print("not run under wine: " + fh.read().strip())
        return SKIPPED
    run_dir = tempfile.mkdtemp(prefix="tarnex-e2e-")
    own_prefix = None
    prefix = None
    try:
        if a.wine is not None:
            prefix = a.wineprefix
            if prefix is None:
                own_prefix = os.path.join(tempfile.mkdtemp(prefix="tarnex-wine-"), "prefix")
                prefix = own_prefix
                wineprefix.setup(prefix)
            prefix = os.path.abspath(prefix)
        return 0 if run_case(a, case, run_dir, prefix) else 1
    finally:
        if own_prefix is not None:
            wineprefix.cleanup(own_prefix)
            shutil.rmtree(os.path.dirname(own_prefix), ignore_errors=True)
        if a.keep:
            print("run directory kept: " + run_dir)
        else:
            shutil.rmtree(run_dir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
