#!/usr/bin/env python3
"""With arguments but without a window to look for, posthalt requests no restart but writes
the clean-up batch file into the temporary directory (three CR LF lines) and registers it
as the RunOnce value posthalt_del. Run by the command interpreter, the batch file erases
the program file and then itself, and nothing else."""
import os
import time

import winecase
from winecase import check

# Program folders; the second holds a blank and a percent sign, which the command
# interpreter would otherwise take for the start of a variable.
PROGRAM_PATHS = [r"C:\Setup\posthalt.exe", r"C:\Card Tools 50% off\posthalt.exe"]


def batch_literal(path):
    return path.replace("%", "%%")


def expected_batch(program, batch):
    program = batch_literal(program)
    batch = batch_literal(batch)
    return ('@if exist "%s" erase /F /Q "%s"\r\n@erase /F /Q "%s"\r\n\r\n'
            % (program, program, batch)).encode("latin-1")


def scenario(prefix):
    prefix.add_key(winecase.RUNONCE_KEY)
    bystander = prefix.install_window_program(r"C:\Other\VIEWER.EXE")
    witness = prefix.start_window(bystander, "Card Tools Setup", "--refuse-end-session")
    batch = prefix.temp_directory() + r"\posthalt.bat"

    for program in PROGRAM_PATHS:
        prefix.install_posthalt(program)
        neighbour = os.path.join(os.path.dirname(prefix.host_path(program)), "readme.txt")
        with open(neighbour, "w") as text:
            text.write("stays\n")

        # No /w: value: no window handling, no restart; the clean-up is still arranged.
        code, _ = prefix.run_posthalt(program, ["/p:viewer", "/t:0"])
        check(code == 0, "%s: exit code 0x%08X, expected 0" % (program, code))

        with open(prefix.host_path(batch), "rb") as written:
            contents = written.read()
        check(contents == expected_batch(program, batch),
              "%s: batch file holds %r, expected %r"
              % (program, contents, expected_batch(program, batch)))
        value = prefix.query_value(winecase.RUNONCE_KEY, winecase.RUNONCE_VALUE)
        check(value == ("REG_SZ", '"%s"' % batch),
              "%s: RunOnce value %r, expected REG_SZ \"%s\"" % (program, value, batch))

        prefix.wine("cmd", "/c", batch)
        check(not os.path.exists(prefix.host_path(program)),
              "%s: the batch file left the program file" % program)
        check(not os.path.exists(prefix.host_path(batch)),
              "%s: the batch file did not erase itself" % program)
        check(os.path.exists(neighbour), "%s: the batch file erased another file" % program)

    time.sleep(winecase.QUIET_PERIOD)
    check(not any(line.startswith("query-end-session") for line in witness.lines()),
          "a restart was requested without a /w: value: %r" % witness.lines())
    check(witness.running(), "a window was ended without a /w: value")


if __name__ == "__main__":
    winecase.run_case(scenario)
