#!/usr/bin/env python3
"""posthalt ends the installer whose window has the /w: title and whose image path holds the
/p: text, matched in lower case, with exit code 0xFFFFFFFF; then it requests a restart and
writes its clean-up batch file. Its own exit code is 0."""
import os

import winecase
from winecase import check

TITLE = "Card Tools Setup"


def scenario(prefix):
    prefix.add_key(winecase.RUNONCE_KEY)
    installer = prefix.install_window_program(r"C:\Setup Files\CARDSETUP.EXE")
    bystander = prefix.install_window_program(r"C:\Other\NOTEPAD2.EXE")
    posthalt = prefix.install_posthalt(r"C:\Setup Files\posthalt.exe")
    target = prefix.start_window(installer, TITLE)
    # A window of another title: it tells whether the restart was requested, and refuses.
    witness = prefix.start_window(bystander, "Unrelated", "--refuse-end-session")

    # Mixed case, a blank inside: the value arrives as one argument and is lower-cased.
    code, _ = prefix.run_posthalt(posthalt, ["/w:" + TITLE, r"/p:Setup Files\CardSetup",
                                             "/t:3"])
    check(code == 0, "posthalt's exit code 0x%08X, expected 0" % code)

    ended = target.exit_code()
    check(ended is not None, "the installer is still running")
    windows_code, wine_status = ended
    check(windows_code == winecase.ENDED_EXIT_CODE,
          "the installer ended with 0x%08X, expected 0xFFFFFFFF" % windows_code)
    # wine hands the low byte of the 32-bit exit code to the host.
    check(wine_status == 255, "wine reported status %d for 0xFFFFFFFF" % wine_status)
    check(prefix.window_owners(TITLE) == [], "a window titled %r is left" % TITLE)

    check(witness.wait_for_line(lambda line: line.startswith("query-end-session"),
                                winecase.DELIVERY_TIMEOUT),
          "no restart was requested: %r" % witness.lines())
    check(witness.running(), "the window of another title was ended")

    batch = prefix.temp_directory() + r"\posthalt.bat"
    check(os.path.exists(prefix.host_path(batch)), "no batch file was written")
    check(prefix.query_value(winecase.RUNONCE_KEY, winecase.RUNONCE_VALUE) is not None,
          "no RunOnce value was set")


if __name__ == "__main__":
    winecase.run_case(scenario)
