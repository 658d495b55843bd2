#!/usr/bin/env python3
"""With arguments but without a window to look for, posthalt requests no restart but writes
the clean-up batch file into the temporary directory (three CR LF lines) and registers it
as the RunOnce value posthalt_del. Run by the command interpreter, the batch file erases
the program file and then itself, and nothing else.

The command interpreter reads batch files in the OEM code page, so the paths are written in
it. A program or temporary path with a letter that the OEM code page lacks is refused like
one too long for its buffer: no batch file, no RunOnce value. So is a program path with a
letter that the ANSI code page lacks: the program's ANSI path holds a look-alike letter or
"?" in its place, and would name other files to erase. The case runs in the locale
whose code pages are 1252 (ANSI) and 437 (OEM); the letters below are chosen for them."""
import codecs
import os

import winecase
from winecase import check

UNIX_LOCALE = "C.UTF-8"

# (program path, temporary directory; None: the prefix's own). The second program folder
# holds a blank and a percent sign, which the command interpreter would otherwise take for
# the start of a variable; the letters outside ASCII have other codes in the ANSI and the
# OEM code page.
CLEANED = [
    (r"C:\Setup\posthalt.exe", None),
    (r"C:\Card Tools 50% off\posthalt.exe", None),
    (r"C:\P6 naïve\posthalt.exe", None),
    (r"C:\Setup\posthalt.exe", r"C:\T5 café"),
]

# Letters of the ANSI code page without an OEM form. A best fit would turn "Š" into "S" and
# name another folder.
REFUSED = [
    (r"C:\P7 Šarm\posthalt.exe", None),
    (r"C:\P8 €uro\posthalt.exe", None),
    (r"C:\Setup\posthalt.exe", r"C:\T7 Šarm"),
]


# Program paths with a letter that the ANSI code page lacks. Such a program is started by
# its wide path here: the helper that reports exit codes takes ANSI paths.
REFUSED_NOT_ANSI = [r"C:\P9 Ωmega\posthalt.exe"]


def batch_literal(path):
    return path.replace("%", "%%")


def expected_batch(program, batch, oem):
    program = batch_literal(program)
    batch = batch_literal(batch)
    return ('@if exist "%s" erase /F /Q "%s"\r\n@erase /F /Q "%s"\r\n\r\n'
            % (program, program, batch)).encode(oem)


def has_form(text, code_page):
    try:
        text.encode(code_page)
        return True
    except UnicodeEncodeError:
        return False


def check_letters(ansi, oem):
    """The tables above mean what they say in the prefix's code pages."""
    for program, temp in CLEANED:
        for path in filter(None, (program, temp)):
            check(has_form(path, ansi) and has_form(path, oem),
                  "%r is not written in both %s and %s" % (path, ansi, oem))
    for program, temp in REFUSED:
        path = temp or program
        check(has_form(path, ansi) and not has_form(path, oem),
              "%r is not an ANSI path without an OEM form in %s/%s" % (path, ansi, oem))
    for program in REFUSED_NOT_ANSI:
        check(not has_form(program, ansi), "%r has a form in %s" % (program, ansi))


def scenario(prefix):
    ansi, oem = ("cp%d" % page for page in prefix.code_pages())
    for code_page in (ansi, oem):
        try:
            codecs.lookup(code_page)
        except LookupError:
            raise winecase.CaseFailure("no Python codec for the prefix's %s" % code_page)
    check_letters(ansi, oem)

    def as_printed(text):
        # reg writes to a pipe in the OEM code page; query_value reads the bytes as latin-1.
        return text.encode(oem).decode("latin-1")

    prefix.add_key(winecase.RUNONCE_KEY)
    bystander = prefix.install_window_program(r"C:\Other\VIEWER.EXE")
    witness = prefix.start_window(bystander, "Card Tools Setup", "--refuse-end-session")
    own_temp = prefix.temp_directory()
    current_temp = own_temp

    def use_temp(temp):
        nonlocal current_temp
        if (temp or own_temp) != current_temp:
            prefix.set_temp_directory(temp or own_temp)
            current_temp = temp or own_temp
        return current_temp + r"\posthalt.bat"

    for program, temp in CLEANED:
        batch = use_temp(temp)
        name = "%s (temp %s)" % (program, current_temp)
        prefix.install_posthalt(program)
        neighbour = os.path.join(os.path.dirname(prefix.host_path(program)), "readme.txt")
        with open(neighbour, "w") as text:
            text.write("stays\n")

        # No /w: value: no window handling, no restart; the clean-up is still arranged.
        code, _ = prefix.run_posthalt(program, ["/p:viewer", "/t:0"])
        check(code == 0, "%s: exit code 0x%08X, expected 0" % (name, code))

        expected = expected_batch(program, batch, oem)
        with open(prefix.host_path(batch), "rb") as written:
            contents = written.read()
        check(contents == expected,
              "%s: batch file holds %r, expected %r" % (name, contents, expected))
        value = prefix.query_value(winecase.RUNONCE_KEY, winecase.RUNONCE_VALUE)
        check(value == ("REG_SZ", as_printed('"%s"' % batch)),
              "%s: RunOnce value %r, expected REG_SZ \"%s\"" % (name, value, batch))

        prefix.wine_tool("cmd", "/c", batch)
        check(not os.path.exists(prefix.host_path(program)),
              "%s: the batch file left the program file" % name)
        check(not os.path.exists(prefix.host_path(batch)),
              "%s: the batch file did not erase itself" % name)
        check(os.path.exists(neighbour), "%s: the batch file erased another file" % name)

    def check_refused(name, program, run):
        """run() runs the installed program; it must write nothing and register nothing."""
        prefix.install_posthalt(program)
        prefix.delete_value(winecase.RUNONCE_KEY, winecase.RUNONCE_VALUE)
        before = prefix.snapshot()
        status = run()
        check(status == 0, "%s: exit code 0x%08X, expected 0" % (name, status))
        after = prefix.snapshot()
        changed = sorted(path for path in set(before) | set(after)
                         if before.get(path) != after.get(path))
        check(changed == [], "%s: files written: %r" % (name, changed))
        value = prefix.query_value(winecase.RUNONCE_KEY, winecase.RUNONCE_VALUE)
        check(value is None, "%s: RunOnce value %r registered" % (name, value))

    for program, temp in REFUSED:
        use_temp(temp)
        check_refused("%s (temp %s)" % (program, current_temp), program,
                      lambda: prefix.run_posthalt(program, ["/p:viewer", "/t:0"])[0])
    use_temp(None)
    for program in REFUSED_NOT_ANSI:
        check_refused(program, program, lambda: prefix.wine(
            program, "/p:viewer", "/t:0", check_status=False).returncode)

    prefix.settle(witness)
    check(not any(line.startswith("query-end-session") for line in witness.lines()),
          "a restart was requested without a /w: value: %r" % witness.lines())
    check(witness.running(), "a window was ended without a /w: value")


if __name__ == "__main__":
    winecase.run_case(scenario, unix_locale=UNIX_LOCALE)
