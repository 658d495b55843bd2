#!/usr/bin/env python3
"""The manual page is well-formed and tells what the program does.

- man formats it without a warning (man --warnings); mandoc's lint finds no warning or
  error and lexgrog finds its whatis line, where those two are installed;
- every option of the option table (OptionName cases of the parser, the pre-pass's
  /E, /TB and /TP) and the two long options appear in the formatted page;
- the exit-status table names every status a message of an error class can end a run
  with, no other, and gives each the message's own text (its fields as words).

With --program ffs2mount, the page of ffs2mount instead: formatted and linted alike, its
whatis line found, and every option of its parser (the keys of mountoptions.cpp) and of
its usage line in the formatted page.

Exits 77 (skipped) when man is not installed.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

FAILED = []


def fail(text):
    FAILED.append(text)


def run(cmd):
    env = dict(os.environ, MANWIDTH="1000", LC_ALL="C.UTF-8", MAN_KEEP_FORMATTING="")
    env.pop("MANPAGER", None)
    env.pop("PAGER", None)
    return subprocess.run(cmd, capture_output=True, text=True, env=env)


def check_format(manual, program="tarnex"):
    """Returns the page as man formats it, plain text."""
    formatted = run(["man", "--warnings", "-l", manual])
    if formatted.returncode != 0 or formatted.stderr.strip():
        fail("man --warnings: status %d\n%s" % (formatted.returncode, formatted.stderr))
    if shutil.which("mandoc"):
        lint = run(["mandoc", "-T", "lint", "-W", "warning", manual])
        if lint.returncode != 0 or lint.stdout.strip() or lint.stderr.strip():
            fail("mandoc -T lint:\n" + lint.stdout + lint.stderr)
    if shutil.which("lexgrog"):
        whatis = run(["lexgrog", manual])
        if whatis.returncode != 0 or '"%s - ' % program not in whatis.stdout:
            fail("lexgrog finds no whatis line: " + whatis.stdout + whatis.stderr)
    # Overstrikes, in case the formatter kept them.
    return re.sub(".\b", "", formatted.stdout)


def table_options(parser_source):
    names = set()
    for first, second in re.findall(r"OptionName\('(.)'(?:, '(.)')?\)", parser_source):
        names.add("/" + first + second)
    return names


def check_options(text, parser_source):
    names = table_options(parser_source)
    for needed in ("/ES", "/PF", "/H", "/TB", "/TP"):
        if needed not in names:
            fail("the option table was not read: %s missing from the parser's cases" % needed)
    for name in sorted(names) + ["/?", "/UH", "--help", "--version"]:
        if not re.search(re.escape(name) + r"(?![A-Z0-9+-])", text):
            fail("option %s is not in the manual" % name)


def check_mount_options(text, options_source):
    keys = set(re.findall(r'FUSE_OPT_KEY\("([^"]+)"', options_source))
    for needed in ("ro", "uid=", "umask=", "--help"):
        if needed not in keys:
            fail("the mount options were not read: %s missing from mountoptions.cpp" % needed)
    for name in sorted(keys) + ["-f", "-d", "-o"]:
        if not re.search(r"(?<![\w-])" + re.escape(name) + r"(?![\w-])", text):
            fail("option %s is not in the manual" % name)


def message_texts(table_source):
    texts = {}
    for number, body in re.findall(r"/\* 0x([0-9A-F]{2}) \*/\s*((?:\"(?:[^\"\\]|\\.)*\"\s*)+),",
                                   table_source):
        pieces = re.findall(r"\"((?:[^\"\\]|\\.)*)\"", body)
        texts[int(number, 16)] = "".join(pieces).replace("\\n", "\n").replace("\\'", "'")
    return texts


def ending_statuses(numbers_source):
    return {int(n, 16) for n in re.findall(r"MSG_(?:FATAL|USAGE) \| 0x([0-9A-F]+)", numbers_source)}


def manual_table(manual_source):
    """Status -> row text of the exit-status table, roff escapes resolved."""
    body = manual_source.split(".SH \"EXIT STATUS\"", 1)[1].split(".TS", 1)[1].split(".TE", 1)[0]
    rows = {}
    for number, block, line in re.findall(r"^(\d+)@(?:T\{\n(.*?)\nT\}|([^\n]*))$", body,
                                          re.S | re.M):
        text = block or line
        text = re.sub(r"\\f[BIPR]", "", text)
        text = text.replace("\\(aq", "'").replace("\\-", "-").replace("\\&", "")
        rows[int(number)] = " ".join(text.split())
    return rows


def as_pattern(message):
    words = " ".join(message.split())
    parts = re.split(r"%-?\d*(?:\.\d+)?l?[a-zA-Z]", words)
    return "".join(re.escape(p) + (r"\S+" if i + 1 < len(parts) else "")
                   for i, p in enumerate(parts))


def check_statuses(manual_source, texts, statuses):
    rows = manual_table(manual_source)
    listed = set(rows) - {0}
    for status in sorted(statuses - listed):
        fail("exit status %d is not in the manual's table" % status)
    for status in sorted(listed - statuses):
        fail("the manual's table lists status %d, which no message ends a run with" % status)
    if 0 not in rows:
        fail("status 0 is not in the manual's table")
    for status in sorted(statuses & listed):
        if not re.match(as_pattern(texts[status]), rows[status]):
            fail("status %d: the manual says %r, the message is %r"
                 % (status, rows[status], texts[status]))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--manual", required=True)
    ap.add_argument("--source", required=True, help="the source tree")
    ap.add_argument("--program", default="tarnex", choices=("tarnex", "ffs2mount"))
    a = ap.parse_args()
    if not shutil.which("man"):
        print("man is not installed: skipped")
        return 77

    def read(path):
        with open(os.path.join(a.source, path), encoding="utf-8") as f:
            return f.read()

    with open(a.manual, encoding="utf-8") as f:
        manual_source = f.read()
    if a.program == "ffs2mount":
        check_mount_options(check_format(a.manual, "ffs2mount"),
                            read("tools/ffs2mount/mountoptions.cpp"))
        for line in FAILED:
            print("FAIL:", line)
        return 1 if FAILED else 0
    text = check_format(a.manual)
    check_options(text, read("clients/tarnex/frontend/options.cpp"))
    check_statuses(manual_source, message_texts(read("clients/tarnex/console/messagetable.cpp")),
                   ending_statuses(read("clients/tarnex/console/messagenumbers.h")))
    for line in FAILED:
        print("FAIL:", line)
    return 1 if FAILED else 0


if __name__ == "__main__":
    sys.exit(main())
