#!/usr/bin/env python3
"""Two windows with the installer's title: the first one the search meets belongs to another
program (its image path lacks the /p: text) and is left alone; the second one is the
installer's and is ended."""
import winecase
from winecase import check

TITLE = "Card Tools Setup"


def scenario(prefix):
    installer = prefix.install_window_program(r"C:\Setup\INSTALLER.EXE")
    other = prefix.install_window_program(r"C:\Other\VIEWER.EXE")
    posthalt = prefix.install_posthalt(r"C:\Setup\posthalt.exe")
    target = prefix.start_window(installer, TITLE)
    # Opened last, so it lies on top and the search meets it first.
    decoy = prefix.start_window(other, TITLE, "--refuse-end-session")
    order = prefix.window_owners(TITLE)
    check(order == [decoy.pid, target.pid],
          "the search order is %r, expected the other program's window %d first, then %d"
          % (order, decoy.pid, target.pid))

    code, _ = prefix.run_posthalt(posthalt, ["/w:" + TITLE, "/p:installer", "/t:0"])
    check(code == 0, "posthalt's exit code 0x%08X, expected 0" % code)

    ended = target.exit_code()
    check(ended is not None, "the installer is still running")
    check(ended[0] == winecase.ENDED_EXIT_CODE,
          "the installer ended with 0x%08X, expected 0xFFFFFFFF" % ended[0])

    # The restart request reaches the other program, which refuses and stays.
    check(decoy.wait_for_line(lambda line: line.startswith("query-end-session"),
                              winecase.DELIVERY_TIMEOUT),
          "no restart was requested: %r" % decoy.lines())
    check(decoy.running(), "the other program was ended")
    check(prefix.window_owners(TITLE) == [decoy.pid],
          "the other program's window is not the only one left")


if __name__ == "__main__":
    winecase.run_case(scenario)
