#!/usr/bin/env python3
"""Where the current user has no RunOnce key, posthalt still writes its batch file but
neither creates the key nor registers anything."""
import os

import winecase
from winecase import check


def scenario(prefix):
    prefix.delete_key(winecase.RUNONCE_KEY)
    check(not prefix.key_exists(winecase.RUNONCE_KEY), "the RunOnce key could not be removed")
    posthalt = prefix.install_posthalt(r"C:\Setup\posthalt.exe")
    batch = prefix.temp_directory() + r"\posthalt.bat"

    code, _ = prefix.run_posthalt(posthalt, ["/p:installer"])
    check(code == 0, "exit code 0x%08X, expected 0" % code)

    check(os.path.exists(prefix.host_path(batch)), "no batch file was written")
    check(not prefix.key_exists(winecase.RUNONCE_KEY), "the RunOnce key was created")


if __name__ == "__main__":
    winecase.run_case(scenario)
