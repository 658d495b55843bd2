#!/usr/bin/env python3
"""Whatever its arguments, posthalt writes no file but its batch file in the temporary
directory, and ends no process: values that look like paths, devices, variables or
long texts change nothing else on drive C."""
import os

import winecase
from winecase import check

TITLE = "Card Tools Setup"

HOSTILE = [
    ["/p:..\\..\\windows", "/w:C:\\", "/t:99999999999999999999"],
    ["/p:C:\\users", "/w:" + "A" * 5000],
    ["/p:%TEMP%\\..\\evil", "/w:%USERPROFILE%\\evil.txt"],
    ["-p:\\\\?\\C:\\evil", "-w:con"],
    ["/p:nul", "/w:prn", "/t:-1"],
    ["/x:C:\\evil.txt", "C:\\evil.txt", "> C:\\evil.txt"],
    ["/p:" + "\\" * 300, "/w:" + TITLE + "\\..\\..", "/t:0"],
]


def scenario(prefix):
    prefix.add_key(winecase.RUNONCE_KEY)
    installer = prefix.install_window_program(r"C:\Setup\INSTALLER.EXE")
    posthalt = prefix.install_posthalt(r"C:\Setup\posthalt.exe")
    window = prefix.start_window(installer, TITLE, "--refuse-end-session")
    batch = os.path.relpath(prefix.host_path(prefix.temp_directory() + r"\posthalt.bat"),
                            os.path.join(prefix.root, "drive_c"))

    for arguments in HOSTILE:
        before = prefix.snapshot()
        code, _ = prefix.run_posthalt(posthalt, arguments)
        # Let the restart request run its course before looking.
        prefix.settle(window)
        after = prefix.snapshot()
        shown = [argument[:40] for argument in arguments]
        check(code == 0, "%r: exit code 0x%08X, expected 0" % (shown, code))
        changed = sorted(path for path in set(before) | set(after)
                         if before.get(path) != after.get(path) and path != batch)
        check(changed == [], "%r: files written outside the batch file: %r" % (shown, changed))
        check(batch in after, "%r: no batch file" % (shown,))
        check(window.running(), "%r: the installer was ended" % (shown,))


if __name__ == "__main__":
    winecase.run_case(scenario)
