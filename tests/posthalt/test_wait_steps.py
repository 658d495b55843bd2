#!/usr/bin/env python3
"""The /t: value is the number of 100 ms pauses the installer's window gets to go away: 0 or
less ends the installer at once, the default is one pause, and a window that goes away
during the wait is not ended."""
import collections

import winecase
from winecase import check

WaitCase = collections.namedtuple(
    "WaitCase", "name arguments close_after_ms ended min_seconds max_seconds")

CASES = [
    # The window would go by itself after 4 s; the wait granted is shorter.
    WaitCase("no wait with /t:0", ["/t:0"], 4000, True, 0.0, None),
    WaitCase("no wait with a negative /t:", ["/t:-5"], 4000, True, 0.0, None),
    WaitCase("no wait with /t: not a number", ["/t:soon"], 4000, True, 0.0, None),
    WaitCase("one pause by default", [], 4000, True, 0.0, None),
    # Every pause used: at least 15 x 100 ms.
    WaitCase("all pauses used", ["/t:15"], None, True, 1.5, None),
    # Up to 10 s granted; the window goes after 1 s and the wait stops well before 10 s.
    WaitCase("window goes during the wait", ["/t:100"], 1000, False, 0.0, 8.0),
]


def scenario(prefix):
    installer = prefix.install_window_program(r"C:\Setup\INSTALLER.EXE")
    posthalt = prefix.install_posthalt(r"C:\Setup\posthalt.exe")

    for number, case in enumerate(CASES):
        title = "Wait Case %d" % number
        options = ["--refuse-end-session"]
        if case.close_after_ms is not None:
            options += ["--close-after", str(case.close_after_ms)]
        window = prefix.start_window(installer, title, *options)

        code, seconds = prefix.run_posthalt(posthalt, ["/w:" + title, "/p:installer"]
                                            + case.arguments)
        check(code == 0, "%s: exit code 0x%08X, expected 0" % (case.name, code))
        check(seconds >= case.min_seconds,
              "%s: posthalt took %.2f s, at least %.1f s expected"
              % (case.name, seconds, case.min_seconds))
        if case.max_seconds is not None:
            check(seconds <= case.max_seconds, "%s: posthalt took %.2f s, at most %.1f s"
                  % (case.name, seconds, case.max_seconds))

        ended = window.exit_code()
        check(ended is not None, "%s: the installer is still running" % case.name)
        if case.ended:
            check(ended[0] == winecase.ENDED_EXIT_CODE,
                  "%s: the installer ended with 0x%08X, expected 0xFFFFFFFF; output %r"
                  % (case.name, ended[0], window.lines()))
            check("timer-close" not in window.lines(),
                  "%s: the window went by itself first" % case.name)
        else:
            check(ended[0] == 0 and "timer-close" in window.lines(),
                  "%s: the installer did not end by itself (0x%08X, output %r)"
                  % (case.name, ended[0], window.lines()))


if __name__ == "__main__":
    winecase.run_case(scenario)
