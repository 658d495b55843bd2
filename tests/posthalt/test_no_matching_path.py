#!/usr/bin/env python3
"""A window with the title whose image path does not hold the /p: text is never ended; the
restart is still requested."""
import winecase
from winecase import check

TITLE = "Card Tools Setup"

# /p: values that C:\Setup\INSTALLER.EXE does not contain; "posthalt" names posthalt's own
# file in the same folder, not the installer's.
NOT_MATCHING = ["uninstall", "installer.exe2", r"C:\Other", "posthalt", r"setup\\installer",
                "installer.com", "z"]


def scenario(prefix):
    installer = prefix.install_window_program(r"C:\Setup\INSTALLER.EXE")
    posthalt = prefix.install_posthalt(r"C:\Setup\posthalt.exe")
    window = prefix.start_window(installer, TITLE, "--refuse-end-session")

    for path in NOT_MATCHING:
        code, _ = prefix.run_posthalt(posthalt, ["/w:" + TITLE, "/p:" + path, "/t:0"])
        check(code == 0, "/p:%s: exit code 0x%08X, expected 0" % (path, code))
        check(window.running(), "/p:%s ended the installer" % path)

    # Each run requested a restart, which the window refused.
    check(window.wait_for_line(lambda line: line.startswith("query-end-session"),
                               winecase.DELIVERY_TIMEOUT),
          "no restart was requested: %r" % window.lines())
    check(window.running(), "the installer was ended")
    check(prefix.window_owners(TITLE) == [window.pid], "the installer's window is gone")


if __name__ == "__main__":
    winecase.run_case(scenario)
