#!/usr/bin/env python3
"""Arguments that are not options of posthalt, or that leave the title or the path empty,
make it look for no window: the installer is not ended and no restart is requested, but
the batch file is written and the exit code is 0. The last run gives both options (with
dashes, the title in quotes) and does end the installer."""
import os

import winecase
from winecase import check

TITLE = "Card Tools Setup"

IGNORED = [
    ("upper-case letters", ["/W:" + TITLE, "/P:installer"]),
    ("upper-case dash letters", ["-W:" + TITLE, "-P:installer"]),
    ("no colon", ["/w" + TITLE, "/pinstaller"]),
    ("letters alone", ["/w", "/p", "/t"]),
    ("another separator", ["/w=" + TITLE, "/p=installer"]),
    ("unknown letters", ["/x:" + TITLE, "/q:installer", "/1:installer"]),
    ("not options", [TITLE, "installer", "w:" + TITLE, "p:installer", "\\w:" + TITLE]),
    ("title a lone quote", ['/w:"', "/p:installer"]),
    ("path a lone quote", ["/w:" + TITLE, '/p:"']),
    ("path blank", ["/w:" + TITLE, "/p:   "]),
    ("title blank", ["/w: \t ", "/p:installer"]),
    ("title in quotes, cut to empty", ['/w:"x', "/p:installer"]),
    ("path emptied later", ["/w:" + TITLE, "/p:installer", "/p:"]),
    ("title emptied later", ["/w:" + TITLE, "/p:installer", "-w:"]),
    ("lone slash and dash", ["/", "-", ":", "//w:" + TITLE]),
]


def scenario(prefix):
    prefix.add_key(winecase.RUNONCE_KEY)
    installer = prefix.install_window_program(r"C:\Setup\INSTALLER.EXE")
    posthalt = prefix.install_posthalt(r"C:\Setup\posthalt.exe")
    window = prefix.start_window(installer, TITLE, "--refuse-end-session")
    batch = prefix.host_path(prefix.temp_directory() + r"\posthalt.bat")

    for name, arguments in IGNORED:
        if os.path.exists(batch):
            os.remove(batch)
        code, _ = prefix.run_posthalt(posthalt, arguments + ["/t:0"])
        check(code == 0, "%s: exit code 0x%08X, expected 0" % (name, code))
        check(window.running(), "%s: the installer was ended" % name)
        check(os.path.exists(batch), "%s: no batch file was written" % name)

    prefix.settle(window)
    check(not any(line.startswith("query-end-session") for line in window.lines()),
          "a restart was requested: %r" % window.lines())
    check(prefix.window_owners(TITLE) == [window.pid], "the installer's window is gone")

    # The same window is found once both options are given: dashes, the title in quotes
    # (they reach the program and are removed), the path in upper case.
    code, _ = prefix.run_posthalt(posthalt, ['-w:"%s"' % TITLE, "-p:INSTALLER", "-t:0"])
    check(code == 0, "control run: exit code 0x%08X, expected 0" % code)
    ended = window.exit_code()
    check(ended is not None and ended[0] == winecase.ENDED_EXIT_CODE,
          "control run: the installer was not ended (%r)" % (ended,))


if __name__ == "__main__":
    winecase.run_case(scenario)
