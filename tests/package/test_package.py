#!/usr/bin/env python3
"""The Debian package of the native build.

Makes the .deb with cpack into a directory of its own (SOURCE_DATE_EPOCH taken out of the
environment, so the packaging's own choice of times is what is tested), then:
  --twice      makes it a second time and expects the same bytes; checks that the
               package holds the program, its manual page, the copyright file in
               Debian's machine-readable form and the compressed changelog, with the
               modes Debian expects, and that the program's text names no build path;
  --ffs2mount  the build made ffs2mount: the package holds it and its manual page too,
               names no build path in it, and depends on fuse3 (its fusermount3);
  --lintian L  runs lintian L on it and fails on any error or warning; the
               informational tags it prints are shown.
Exits 77 (skipped) when dpkg-deb is not installed.
"""
import argparse
import gzip
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile

EXPECTED_MODES = {
    "./usr/bin/tarnex": 0o755,
    "./usr/share/man/man1/tarnex.1.gz": 0o644,
    "./usr/share/doc/tarnex/copyright": 0o644,
    "./usr/share/doc/tarnex/changelog.gz": 0o644,
    "./usr/share/doc/tarnex/README.md": 0o644,
    "./usr/share/doc/tarnex/cardbay/README.md": 0o644,
}


def make_package(cpack, config, out):
    env = dict(os.environ)
    env.pop("SOURCE_DATE_EPOCH", None)
    made = subprocess.run([cpack, "--config", config, "-B", out], env=env,
                          capture_output=True, text=True)
    if made.returncode != 0:
        raise SystemExit("cpack failed:\n" + made.stdout + made.stderr)
    debs = [f for f in os.listdir(out) if f.endswith(".deb")]
    if len(debs) != 1:
        raise SystemExit("cpack made %s, not one .deb" % debs)
    return os.path.join(out, debs[0])


def data_members(deb, work):
    extract = os.path.join(work, "data.tar")
    with open(extract, "wb") as f:
        subprocess.run(["dpkg-deb", "--fsys-tarfile", deb], stdout=f, check=True)
    return tarfile.open(extract)


FFS2MOUNT_MODES = {
    "./usr/bin/ffs2mount": 0o755,
    "./usr/share/man/man1/ffs2mount.1.gz": 0o644,
}


def check_contents(deb, work, build_dirs, ffs2mount):
    failures = []
    expected = dict(EXPECTED_MODES)
    programs = ["tarnex"]
    if ffs2mount:
        expected.update(FFS2MOUNT_MODES)
        programs.append("ffs2mount")
        depends = subprocess.run(["dpkg-deb", "-f", deb, "Depends"], capture_output=True,
                                 text=True, check=True).stdout.strip()
        if "fuse3" not in [d.strip().split(" ")[0] for d in depends.split(",")]:
            failures.append("Depends: %r names no fuse3" % depends)
    with data_members(deb, work) as data:
        members = {m.name: m for m in data.getmembers()}
        for name, mode in expected.items():
            member = members.get(name)
            if member is None:
                failures.append("%s is not in the package" % name)
            elif member.mode != mode or member.uid != 0 or member.gid != 0:
                failures.append("%s: mode %o owner %d:%d" % (name, member.mode, member.uid,
                                                              member.gid))
        for member in members.values():
            if member.isdir() and member.mode != 0o755:
                failures.append("directory %s: mode %o" % (member.name, member.mode))
        copyright_file = data.extractfile("./usr/share/doc/tarnex/copyright").read().decode()
        if not copyright_file.startswith("Format: https://www.debian.org/doc/packaging-"
                                         "manuals/copyright-format/1.0/\n"):
            failures.append("copyright: not in the machine-readable format")
        if "License: Expat" not in copyright_file:
            failures.append("copyright: no Expat (MIT) licence")
        changes = gzip.decompress(
            data.extractfile("./usr/share/doc/tarnex/changelog.gz").read()).decode()
        version = subprocess.run(["dpkg-deb", "-f", deb, "Version"], capture_output=True,
                                 text=True, check=True).stdout.strip()
        if not changes.startswith("tarnex (%s) " % version):
            failures.append("changelog: the latest entry is not version %s" % version)
        for name in programs:
            program = data.extractfile("./usr/bin/" + name).read()
            for path in build_dirs:
                if path.encode() in program:
                    failures.append("usr/bin/%s names the build path %s" % (name, path))
    return failures


def run_lintian(lintian, deb):
    checked = subprocess.run([lintian, "--no-tag-display-limit", "--display-info", deb],
                             capture_output=True, text=True)
    tags = checked.stdout.splitlines()
    for line in tags:
        print(line)
    bad = [line for line in tags if re.match(r"[EW]: ", line)]
    if checked.returncode not in (0, 2) and not bad:
        bad.append("lintian ended with status %d: %s" % (checked.returncode, checked.stderr))
    return bad


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cpack", required=True)
    ap.add_argument("--config", required=True, help="CPackConfig.cmake of the build")
    ap.add_argument("--source", help="the source tree, whose path the program must not hold")
    ap.add_argument("--twice", action="store_true")
    ap.add_argument("--lintian")
    ap.add_argument("--ffs2mount", action="store_true")
    a = ap.parse_args()
    if not shutil.which("dpkg-deb"):
        print("dpkg-deb is not installed: skipped")
        return 77

    work = tempfile.mkdtemp(prefix="tarnex-package-")
    try:
        deb = make_package(a.cpack, a.config, os.path.join(work, "first"))
        failures = []
        if a.twice:
            again = make_package(a.cpack, a.config, os.path.join(work, "second"))
            with open(deb, "rb") as f1, open(again, "rb") as f2:
                if f1.read() != f2.read():
                    failures.append("two cpack runs made different packages")
            paths = [os.path.dirname(os.path.abspath(a.config))]
            if a.source:
                paths.append(os.path.abspath(a.source))
            failures += check_contents(deb, work, paths, a.ffs2mount)
        if a.lintian:
            failures += ["lintian: " + line for line in run_lintian(a.lintian, deb)]
        for line in failures:
            print("FAIL:", line)
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
