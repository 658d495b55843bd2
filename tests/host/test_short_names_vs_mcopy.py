#!/usr/bin/env python3
"""Short names of the host directory enumeration against the ones mtools gives the same
names on a FAT volume.

Each group of awkward names is made as empty files in a host directory of its own. The
probe lists the directory through the enumeration of the copy to the card (name, tab,
short name, in the enumeration's order). The same names are then copied with mcopy, one by
one in that order, into a fresh FAT image; after each copy, the entry that mdir shows
new is the short name mtools gave it. The two must agree with letter case ignored (the
card stores short names in upper case), except for the differences listed in EXPECTED.

The family of clashing names has a directory and an image of its own: mtools sometimes
passes over a free tail number when the directory also holds unrelated long names, which
would shift every later name of the family.

Exit status 77 (skipped) only when mtools is not installed.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77

GROUPS = {
    "awkward": [
        # valid 8.3 names, in any letter case
        "README.TXT", "readme2.txt", "MiXeD.TxT", "12345678.123", "MAKEFILE", "a",
        "~tilde", "{x}.c", "#hash#", "a@b^c.$$$", "(1)-!.%&_",
        # too long, spaces, several dots, long extensions, no extension
        "Long File Name.txt", "a b.txt", " leading space.txt", "trailing space ",
        "trailing dot.", "abc.", "many.dots.in.name.txt", "archive.tar.gz", "name.html",
        "abcdefghi", "abcdefgh.ijkl", "noext_but_long", "x.y z", "ab.c d", "lower.x.y",
        "UPPER LONG NAME.TXT", "short.c++",
        # leading dots
        ".bashrc", ".profile.d", "..two leading",
        # characters that short names do not take
        "plus+sign.txt", "comma,name.txt", "semi;colon.txt", "equals=sign.txt",
        "[brackets].txt", "a+b.c", "it's.txt",
        # a valid 8.3 name that a generated name would take first
        "LONGFI~1.TXT",
        # bytes from 0x80 up (UTF-8)
        "résumé.doc", "straße.txt", "naïve long name.txt", "日本語.txt",
    ],
    "clashes": ["clashing name %02d.txt" % n for n in range(1, 13)] + ["clashing notes.md"],
}

# name: (our short name, mtools' short name or None when mcopy makes no entry, why)
EXPECTED = {
    "abc.": ("ABC~1", "ABC",
             "mtools drops the trailing dot, as Windows does, and keeps a valid 8.3 name; "
             "the host keeps the dot, so the name is no valid 8.3 name as it stands"),
    "it's.txt": ("IT'S.TXT", "IT_S~1.TXT",
                 "mtools refuses the apostrophe in short names; FAT allows it"),
    "Long File Name.txt": ("LONGFI~2.TXT", "LONGFI~1.TXT",
                           "valid 8.3 names of a directory keep their names before any "
                           "name is generated; mcopy, copying in order, gives ~1 away first"),
    "LONGFI~1.TXT": ("LONGFI~1.TXT", None,
                     "its name is the short name mcopy gave the entry copied before it, "
                     "so mcopy skips it"),
    "naïve long name.txt": ("NAïVE~1.TXT", "NAÏVEL~1.TXT",
                            "mtools stores other letters in its DOS code page, one byte each "
                            "and upper-cased; the host's bytes are kept as they are"),
    "日本語.txt": ("日本~1.TXT", "___.TXT",
                 "mtools makes characters outside its DOS code page '_' and adds no tail; "
                 "the host's bytes are kept as they are"),
}

MDIR_ENTRY = re.compile(
    r"^(?P<base>.{8}) (?P<ext>.{3}) +(?:<DIR>|\d+) +\d{4}-\d\d-\d\d +\d\d?:\d\d(?P<rest>.*)$")


def upper_ascii(text):
    return "".join(c.upper() if "a" <= c <= "z" else c for c in text)


def enumeration_order(name):
    raw = name.encode("utf-8")
    return (raw.upper(), raw)  # bytes.upper() changes ASCII letters only


def run(command, env, check=True):
    done = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE)
    if check and done.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (command[0], done.returncode,
                                                   done.stderr.decode("utf-8", "replace")))
    return done.stdout.decode("utf-8")


def probe_short_names(probe, directory, env):
    listed = []
    for line in run([probe, directory], env).splitlines():
        name, short = line.split("\t")
        listed.append((name, short))
    return listed


def mdir_short_names(image, env):
    """The short names of the image's root, as mdir shows them."""
    shorts = set()
    for line in run(["mdir", "-i", image, "::"], env).splitlines():
        entry = MDIR_ENTRY.match(line)
        if entry is None:
            continue
        base = entry.group("base").rstrip()
        ext = entry.group("ext").rstrip()
        shorts.add(base + "." + ext if ext else base)
    return shorts


def mcopy_short_names(names, directory, image, env):
    """Copies the names one by one in the given order; name -> mtools' short name."""
    run(["mformat", "-C", "-i", image, "-T", "65536", "-h", "4", "-s", "32", "::"], env)
    given = {}
    before = set()
    for name in names:
        # -D s: a name that clashes is skipped instead of asked about, with status 1; what
        # mcopy made is told by the directory, not by the status
        run(["mcopy", "-D", "s", "-i", image, os.path.join(directory, name), "::"], env,
            check=False)
        after = mdir_short_names(image, env)
        new = after - before
        if len(new) > 1:
            raise RuntimeError("mcopy of %r made %d entries: %r" % (name, len(new), new))
        given[name] = new.pop() if new else None
        before = after
    return given


def compare_group(group, names, probe, work, env):
    failures = []
    directory = os.path.join(work, group)
    os.mkdir(directory)
    for name in names:
        open(os.path.join(directory, name), "wb").close()

    listed = probe_short_names(probe, directory, env)
    listed_names = [name for name, _ in listed]
    if sorted(listed_names) != sorted(names):
        return ["%s: the enumeration lists %r, made %r" % (group, listed_names, names)]
    if listed_names != sorted(names, key=enumeration_order):
        failures.append("%s: enumeration order %r" % (group, listed_names))
    ours = dict(listed)

    theirs = mcopy_short_names(listed_names, directory, os.path.join(work, group + ".img"), env)
    for name in listed_names:
        our_short = upper_ascii(ours[name])
        their_short = theirs[name] and upper_ascii(theirs[name])
        if our_short == their_short:
            if name in EXPECTED:
                failures.append("%s: %r listed as a difference, but both give %r"
                                % (group, name, our_short))
            continue
        expected = EXPECTED.get(name)
        if expected is not None and expected[:2] == (our_short, their_short):
            continue
        failures.append("%s: %r: ours %r, mtools %r" % (group, name, our_short, their_short))
    return failures


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--probe", required=True, help="the shortnames_probe program")
    args = ap.parse_args()

    missing = [tool for tool in ("mformat", "mcopy", "mdir") if shutil.which(tool) is None]
    if missing:
        print("skipped: mtools is not installed (%s missing)" % ", ".join(missing))
        return SKIPPED

    work = tempfile.mkdtemp(prefix="tarnex-shortnames-")
    try:
        env = dict(os.environ)
        env["HOME"] = work  # no user's .mtoolsrc
        env["MTOOLSRC"] = os.devnull
        env["MTOOLS_SKIP_CHECK"] = "1"
        env["LC_ALL"] = "C.UTF-8"  # names are UTF-8 bytes on both sides
        failures = []
        for group, names in GROUPS.items():
            failures += compare_group(group, names, os.path.abspath(args.probe), work, env)
        listed = {name for names in GROUPS.values() for name in names}
        failures += ["%r is listed as a difference but is in no group" % name
                     for name in EXPECTED if name not in listed]
    finally:
        shutil.rmtree(work, ignore_errors=True)

    for failure in failures:
        print("FAIL", failure)
    if failures:
        return 1
    print("short names agree with mtools, apart from the listed differences")
    return 0


if __name__ == "__main__":
    sys.exit(main())
