#!/usr/bin/env python3
"""Without any argument posthalt does nothing: no window is ended, no restart is requested,
no batch file is written, no RunOnce value is set, and the exit code is 0."""
import os

import winecase
from winecase import check

TITLE = "Card Tools Setup"


def scenario(prefix):
    prefix.add_key(winecase.RUNONCE_KEY)
    installer = prefix.install_window_program(r"C:\Setup\INSTALLER.EXE")
    posthalt = prefix.install_posthalt(r"C:\Setup\posthalt.exe")
    window = prefix.start_window(installer, TITLE, "--refuse-end-session")
    batch = prefix.host_path(prefix.temp_directory() + r"\posthalt.bat")

    code, _ = prefix.run_posthalt(posthalt, [])
    check(code == 0, "exit code 0x%08X, expected 0" % code)

    prefix.settle(window)
    check(window.running(), "the installer was ended")
    check(prefix.window_owners(TITLE) == [window.pid], "the installer's window is gone")
    check(not any(line.startswith("query-end-session") for line in window.lines()),
          "a restart was requested: %r" % window.lines())
    check(not os.path.exists(batch), "a batch file was written")
    check(prefix.query_value(winecase.RUNONCE_KEY, winecase.RUNONCE_VALUE) is None,
          "a RunOnce value was set")


if __name__ == "__main__":
    winecase.run_case(scenario)
