"""Host trees of the copy cases, as text.

One entry a line, paths with "/" relative to the run directory, words split like a POSIX
shell does (quote paths with spaces); '#' starts a comment line:
  dir <path>
  file <path> <content> [time <YYYY-MM-DD> <HH:MM:SS> | time any] [readonly]
  link <path> <target>   a symbolic link (when a tree is built; listings do not show links)
  fifo <path>            a named pipe (never opened: a listing shows what stands there)
  socket <path>          a socket bound to the path (the socket itself is closed again)
Content is one of
  pattern <n>        n bytes of the pattern the card image tool writes for an extent:
                     byte i is i * 7 + i // 251 (modulo 256)
  text <word>        the word's bytes (printable ASCII)
  sha1 <hex> <n>     any other n bytes, by their SHA-1 (as a listing shows them)
A time is local time; "time any" accepts every time (a file made now). When a tree is
built, a file without a time keeps the time of its making.
"""
import hashlib
import os
import shlex
import socket
import stat
import time

TEXT_LIMIT = 80
SPECIAL_KINDS = {"fifo": stat.S_ISFIFO, "socket": stat.S_ISSOCK}


def pattern(length):
    return bytes((i * 7 + i // 251) & 0xFF for i in range(length))


class Entry:
    def __init__(self, path, is_dir, data=None, content=None, when=None, readonly=False):
        self.path = path
        self.is_dir = is_dir
        self.data = data          # bytes, when known (made by a tree or read from disk)
        self.content = content    # the content words as they are written
        self.when = when          # "YYYY-MM-DD HH:MM:SS", "any" or None
        self.readonly = readonly

    def line(self):
        if self.is_dir:
            return "dir " + shlex.quote(self.path)
        if self.content and self.content[0] in SPECIAL_KINDS:
            return self.content[0] + " " + shlex.quote(self.path)
        words = ["file", shlex.quote(self.path)] + [shlex.quote(w) for w in self.content]
        if self.when is not None:
            words += ["time", self.when]
        if self.readonly:
            words.append("readonly")
        return " ".join(words)


def describe(data):
    """The content words for bytes read from a file."""
    if data == pattern(len(data)):
        return ["pattern", str(len(data))]
    if len(data) <= TEXT_LIMIT and data and all(0x20 <= b < 0x7F for b in data):
        return ["text", data.decode()]
    return ["sha1", hashlib.sha1(data).hexdigest(), str(len(data))]


def parse(text):
    entries = []
    for number, raw in enumerate(text.splitlines(), 1):
        if not raw.strip() or raw.lstrip().startswith("#"):
            continue
        words = shlex.split(raw)
        kind, path, rest = words[0], words[1], words[2:]
        if kind == "link" and len(rest) == 1:
            entries.append(Entry(path, False, content=["link", rest[0]]))
            continue
        if kind == "dir" and not rest:
            entries.append(Entry(path, True))
            continue
        if kind in SPECIAL_KINDS and not rest:
            entries.append(Entry(path, False, content=[kind]))
            continue
        if kind != "file" or not rest:
            raise ValueError("line %d: %r" % (number, raw))
        if rest[0] == "pattern":
            content, data, rest = rest[:2], pattern(int(rest[1])), rest[2:]
        elif rest[0] == "text":
            content, data, rest = rest[:2], rest[1].encode(), rest[2:]
        elif rest[0] == "sha1":
            content, data, rest = rest[:3], None, rest[3:]
        else:
            raise ValueError("line %d: unknown content %r" % (number, rest[0]))
        when = None
        readonly = False
        while rest:
            if rest[0] == "time" and len(rest) >= 2 and rest[1] == "any":
                when, rest = "any", rest[2:]
            elif rest[0] == "time" and len(rest) >= 3:
                when, rest = rest[1] + " " + rest[2], rest[3:]
            elif rest[0] == "readonly":
                readonly, rest = True, rest[1:]
            else:
                raise ValueError("line %d: unknown word %r" % (number, rest[0]))
        entries.append(Entry(path, False, data, content, when, readonly))
    return entries


def build(entries, root):
    """Makes the entries under root; read-only files last, so that nothing blocks them."""
    for entry in entries:
        path = os.path.join(root, entry.path)
        if entry.is_dir:
            os.makedirs(path, exist_ok=True)
            continue
        if entry.content and entry.content[0] == "link":
            os.makedirs(os.path.dirname(path), exist_ok=True)
            os.symlink(entry.content[1], path)
            continue
        if entry.content and entry.content[0] in SPECIAL_KINDS:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            if entry.content[0] == "fifo":
                os.mkfifo(path)
            else:
                with socket.socket(socket.AF_UNIX) as bound:
                    bound.bind(path)
            continue
        if entry.data is None:
            raise ValueError("%s: a tree to build needs the bytes, not a digest" % entry.path)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as fh:
            fh.write(entry.data)
        if entry.when not in (None, "any"):
            stamp = time.mktime(time.strptime(entry.when, "%Y-%m-%d %H:%M:%S"))
            os.utime(path, (stamp, stamp))
    for entry in entries:
        if entry.readonly:
            path = os.path.join(root, entry.path)
            os.chmod(path, os.stat(path).st_mode & ~(stat.S_IWUSR | stat.S_IWGRP | stat.S_IWOTH))


def top_directories(entries):
    return sorted({entry.path.split("/")[0] for entry in entries})


def read(root, tops):
    """The trees under root whose top directories are named, as entries."""
    entries = []
    for top in tops:
        start = os.path.join(root, top)
        if not os.path.isdir(start):
            continue
        for directory, dirs, files in os.walk(start):
            dirs.sort()
            relative = os.path.relpath(directory, root).replace(os.sep, "/")
            entries.append(Entry(relative, True))
            for name in sorted(files):
                path = os.path.join(directory, name)
                info = os.lstat(path)
                if stat.S_ISLNK(info.st_mode):
                    continue
                special = [kind for kind, test in SPECIAL_KINDS.items() if test(info.st_mode)]
                if special:
                    entries.append(Entry(relative + "/" + name, False, content=special))
                    continue
                with open(path, "rb") as fh:
                    data = fh.read()
                info = os.stat(path)
                when = time.strftime("%Y-%m-%d %H:%M:%S", time.localtime(info.st_mtime))
                entries.append(Entry(relative + "/" + name, False, data, describe(data), when,
                                     not info.st_mode & stat.S_IWUSR))
    return entries


def render(entries, like=()):
    """The listing, sorted by path; a time the entries of `like` accept as any is shown
    as any."""
    any_time = {entry.path for entry in like if entry.when == "any"}
    lines = []
    for entry in sorted(entries, key=lambda e: e.path):
        if entry.path in any_time:
            entry = Entry(entry.path, entry.is_dir, entry.data, entry.content, "any",
                          entry.readonly)
        lines.append(entry.line() + "\n")
    return "".join(lines)
