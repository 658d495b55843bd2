#!/usr/bin/env python3
"""Cards pass both ways between tarnex and the mount.

- A card written by `tarnex /CC` (long host names shortened by tarnex) mounts and shows
  the tree that `tarnex /CF` copies out: the same names, bytes, times and read-only files.
- The same host tree copied onto a second card through the mount with `cp -a` lists with
  `tarnex /DD` as the /CC card does in every directory (names, dates, times, attributes),
  checks with `/CH` (the same bytes of files) and copies out with `/CF` to the same tree.
- A card described as text (tests/fuzz/ffs2_image) holding what /CC never writes (a volume
  label, a deleted file, a replaced one, a hidden read-only file) shows through the mount
  what `/CF` copies out: no label, no deleted file, the replacing name.
"""
import os
import re
import stat
import subprocess
import time

from mountkit import Card, Failure, Mount, arguments, compare_trees, run_main, tree_of

LISTING_LINE = re.compile(r"^(\S+)\s+(?:(\S{1,3})\s+)?(<DIR>|\d\d\.\d\d\.\d{4}\s+\S+\s+\S+)\s*$")


def make_host_tree(root):
    """Short and long names, empty and multi-extent files, read-only files, even times."""
    base = time.mktime((2009, 5, 1, 10, 0, 0, 0, 0, -1))
    number = 0
    for d, directory in enumerate(["", "DOCS", "DOCS/INNER", "Long directory name", "EMPTYDIR"]):
        os.makedirs(os.path.join(root, directory), exist_ok=True)
        if directory == "EMPTYDIR":
            continue
        for name in ("A.TXT", "DATA.BIN", "Quite a long name.text", "NOEXT"):
            number += 1
            size = (0, 10, 70000, 150001)[number % 4]
            path = os.path.join(root, directory, name)
            with open(path, "wb") as fh:
                fh.write(bytes((number * 7 + i * 31 + i // 251) & 0xFF for i in range(size)))
            when = base + number * 86400 * 3 + number * 62
            os.utime(path, (when, when))
            if number % 3 == 0:
                os.chmod(path, 0o444)
    for directory, dirs, _ in os.walk(root):
        for name in dirs:
            os.utime(os.path.join(directory, name), (base, base))


def tree_with_modes(root):
    tree = tree_of(root, times=True)
    for path in list(tree):
        if tree[path] is not None:
            writable = bool(os.stat(os.path.join(root, path)).st_mode & stat.S_IWUSR)
            tree[path] = tree[path] + (writable,)
    return tree


def listings(card):
    """Every directory's /DD lines (sorted: the order of creation may differ), by path."""
    result = {}
    pending = ["\\"]
    while pending:
        path = pending.pop()
        lines = card.ok("/DD:0", "/CD:" + path)
        entries = []
        for line in lines:
            match = LISTING_LINE.match(line)
            if not match:
                continue
            entries.append(line)
            if match.group(3) == "<DIR>":
                pending.append(path.rstrip("\\") + "\\" + match.group(1))
        result[path] = sorted(entries)
    return result


# Two usable blocks, written as another program may have left them.
DESCRIBED_CARD = r"""card 4 65536
format
file \README.TXT attrs=0x20 date=0x3A42 time=0x6000
extent \README.TXT "hello card"
file \CARD attrs=0x08
dir \DOCS
file \DOCS\NOTES attrs=0x03 date=0x3A42 time=0x8C5A
extent \DOCS\NOTES "read only"
file \OLD.TXT attrs=0x20 date=0x3A42 time=0x6000
extent \OLD.TXT "old"
delete \OLD.TXT
file \DRAFT.DOC attrs=0x20 date=0x3A21 time=0x6000
extent \DRAFT.DOC "draft"
replace \DRAFT.DOC \FINAL.DOC
"""


def described_card(a):
    card = Card(a.tarnex, size="256K")
    description = os.path.join(card.work, "card.ffs2")
    with open(description, "w") as fh:
        fh.write(DESCRIBED_CARD)
    made = subprocess.run([a.ffs2_image, description], capture_output=True, check=True)
    digits = "".join("".join(line.split("#", 1)[0].split())
                     for line in made.stdout.decode().splitlines())
    with open(card.image, "wb") as fh:
        fh.write(bytes.fromhex(digits))
    return card


def check_described_card(a):
    card = described_card(a)
    try:
        carried = tree_with_modes(card.copy_out())
        expected = {"README.TXT", "DOCS", "DOCS/NOTES", "FINAL.DOC"}
        if set(carried) != expected:
            raise Failure("/CF of the described card gave %r" % sorted(carried))
        mnt = os.path.join(card.work, "mnt")
        with Mount(a.ffs2mount, card.image, mnt):
            compare_trees(carried, tree_with_modes(mnt), "the described card through the mount")
            for name in ("CARD", "card", "OLD.TXT", "DRAFT.DOC"):
                if os.path.lexists(os.path.join(mnt, name)):
                    raise Failure("%s is shown by the mount" % name)
    finally:
        card.remove()


def files_occupy(card):
    return [line for line in card.check() if line.startswith("Files occupy")]


def main():
    a = arguments(lambda ap: ap.add_argument("--ffs2-image", required=True))
    check_described_card(a)
    written = Card(a.tarnex, size="8M")
    mounted = Card(a.tarnex, size="8M")
    try:
        host = os.path.join(written.work, "tree")
        make_host_tree(host)
        written.format()
        lines = written.ok("/CC:0", "/CD:tree")
        if not any("~1" in line for line in lines):
            raise Failure("/CC shortened no name: %r" % lines[-5:])
        carried = tree_with_modes(written.copy_out())
        mnt = os.path.join(written.work, "mnt")
        with Mount(a.ffs2mount, written.image, mnt):
            compare_trees(carried, tree_with_modes(mnt), "the /CC card through the mount")
        if not carried:
            raise Failure("/CF carried nothing")

        # The tree as /CF gave it (8.3 names), through the mount onto a second card.
        mounted.format()
        mnt2 = os.path.join(mounted.work, "mnt")
        with Mount(a.ffs2mount, mounted.image, mnt2):
            subprocess.run(["cp", "-a", os.path.join(written.work, "out", "TREE"), mnt2],
                           check=True)
        expected = listings(written)
        found = listings(mounted)
        if expected != found:
            differ = [p for p in set(expected) | set(found) if expected.get(p) != found.get(p)]
            path = differ[0]
            raise Failure("/DD of %s: /CC card %r, mount card %r"
                          % (path, expected.get(path), found.get(path)))
        if files_occupy(written) != files_occupy(mounted):
            raise Failure("/CH: %r against %r" % (files_occupy(written), files_occupy(mounted)))
        compare_trees(carried, tree_with_modes(mounted.copy_out()), "/CF of the mount's card")
    finally:
        written.remove()
        mounted.remove()


if __name__ == "__main__":
    run_main(main)
