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
  expect/      optional: files the run directory must hold afterwards, compared byte for
               byte (hex forms accepted: "socket0.img.hex")

Every file of the case is copied into a fresh temporary run directory, which is the
working directory of the run; "$RUN" in cmd, env, stdout and stderr stands for its path.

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


def prepare(case_dir: str, run_dir: str) -> None:
    for name in os.listdir(case_dir):
        src = os.path.join(case_dir, name)
        if name == "expect":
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


def main() -> int:
    ap = argparse.ArgumentParser()
    ap.add_argument("--tarnex", required=True)
    ap.add_argument("case")
    ap.add_argument("--keep", action="store_true", help="keep the run directory")
    a = ap.parse_args()
    case = os.path.abspath(a.case)
    run_dir = tempfile.mkdtemp(prefix="tarnex-e2e-")
    try:
        prepare(case, run_dir)

        def subst(text: str) -> str:
            return text.replace("$RUN", run_dir)

        env = dict(os.environ)
        env.pop("CARDBAY", None)
        env["XDG_DATA_HOME"] = os.path.join(run_dir, "data")
        env["HOME"] = run_dir
        env["TMPDIR"] = run_dir
        if os.path.exists(os.path.join(case, "bay.ini")):
            env["CARDBAY"] = os.path.join(run_dir, "bay.ini")
        env_file = os.path.join(case, "env")
        if os.path.exists(env_file):
            with open(env_file) as fh:
                for line in fh:
                    line = line.rstrip("\n")
                    if line and not line.startswith("#"):
                        k, v = line.split("=", 1)
                        env[k] = subst(v)
        with open(os.path.join(case, "cmd")) as fh:
            args = shlex.split(subst(fh.read().strip()))
        proc = subprocess.run([a.tarnex] + args, cwd=run_dir, env=env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=120,
                              start_new_session=True)
        ok = True
        with open(os.path.join(case, "status")) as fh:
            want_status = int(fh.read().strip())
        if proc.returncode != want_status:
            print("exit status %d, expected %d" % (proc.returncode, want_status))
            ok = False
        with open(os.path.join(case, "stdout")) as fh:
            ok &= compare("stdout", subst(fh.read()), escape(proc.stdout, crlf=True))
        err_file = os.path.join(case, "stderr")
        if os.path.exists(err_file):
            with open(err_file) as fh:
                ok &= compare("stderr", subst(fh.read()), escape(proc.stderr, crlf=False))
        elif proc.stderr:
            print("unexpected stderr:\n" + proc.stderr.decode(errors="replace"))
            ok = False
        expect_dir = os.path.join(case, "expect")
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
        return 0 if ok else 1
    finally:
        if a.keep:
            print("run directory kept: " + run_dir)
        else:
            shutil.rmtree(run_dir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
