#!/usr/bin/env python3
"""A Windows program must load on the oldest Windows its PE header names. This reads the
subsystem version from the header and every imported function (objdump -p), and fails on
an import that the named version lacks, by a table of functions known to be newer.

    test_windows_imports.py --objdump x86_64-w64-mingw32-objdump build-win/bin/tarnex.exe

The table holds what a tool chain or run-time library tends to pull in unasked (a thread
library, a newer header default) and the families that go with it; it is not a list of
every function Windows ever added.
"""
import argparse
import re
import subprocess
import sys

VISTA = (6, 0)
WINDOWS_7 = (6, 1)
WINDOWS_8 = (6, 2)
WINDOWS_10 = (10, 0)

# Functions by exact name (kernel32 unless said otherwise).
NEWER_FUNCTIONS = {
    "GetTickCount64": VISTA,
    "InitializeCriticalSectionEx": VISTA,
    "CreateEventExA": VISTA, "CreateEventExW": VISTA,
    "CreateMutexExA": VISTA, "CreateMutexExW": VISTA,
    "CreateSemaphoreExA": VISTA, "CreateSemaphoreExW": VISTA,
    "GetErrorMode": VISTA,
    "CancelIoEx": VISTA,
    "QueryFullProcessImageNameA": VISTA, "QueryFullProcessImageNameW": VISTA,
    "GetFinalPathNameByHandleA": VISTA, "GetFinalPathNameByHandleW": VISTA,
    "CreateSymbolicLinkA": VISTA, "CreateSymbolicLinkW": VISTA,
    "GetFileInformationByHandleEx": VISTA, "SetFileInformationByHandle": VISTA,
    "TryAcquireSRWLockExclusive": WINDOWS_7, "TryAcquireSRWLockShared": WINDOWS_7,
    "GetSystemTimePreciseAsFileTime": WINDOWS_8,
    "WaitOnAddress": WINDOWS_8, "WakeByAddressSingle": WINDOWS_8, "WakeByAddressAll": WINDOWS_8,
    "CreateFile2": WINDOWS_8, "CopyFile2": WINDOWS_8,
    "SetThreadDescription": WINDOWS_10, "GetThreadDescription": WINDOWS_10,
    # advapi32
    "RegDeleteTreeA": VISTA, "RegDeleteTreeW": VISTA,
    "RegSetKeyValueA": VISTA, "RegSetKeyValueW": VISTA,
}

# Families by name; the first rule that matches counts, so the exact names above come first.
NEWER_FAMILIES = [
    # kernel32's copies of the psapi functions.
    (re.compile(r"^K32"), WINDOWS_7),
    (re.compile(r"ConditionVariable"), VISTA),
    (re.compile(r"SRWLock"), VISTA),
    (re.compile(r"^InitOnce"), VISTA),
    (re.compile(r"Ex2$"), VISTA),
]

# Libraries that do not exist before a version.
NEWER_LIBRARIES = [
    (re.compile(r"^api-ms-win-", re.IGNORECASE), WINDOWS_7),
    (re.compile(r"^ucrtbase\.dll$", re.IGNORECASE), VISTA),
]

HEADER_FIELD = re.compile(r"^(Major|Minor)SubsystemVersion\s+(\d+)\s*$")
LIBRARY_LINE = re.compile(r"^\s*DLL Name:\s*(\S+)\s*$")
# "\tvma\t  hint  name": one imported function of the library named last.
FUNCTION_LINE = re.compile(r"^\t[0-9a-fA-F]+\t\s*\d+\s+(\S+)")


class BadInput(Exception):
    pass


def read_program(objdump, program):
    """(subsystem version, {library: [functions]}) from objdump's private headers."""
    result = subprocess.run([objdump, "-p", program], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, check=False)
    if result.returncode != 0:
        raise BadInput("%s -p %s failed: %s" % (objdump, program,
                                                result.stderr.decode("latin-1").strip()))
    version = {}
    imports = {}
    library = None
    for line in result.stdout.decode("latin-1").splitlines():
        field = HEADER_FIELD.match(line)
        if field:
            version[field.group(1)] = int(field.group(2))
            continue
        named = LIBRARY_LINE.match(line)
        if named:
            library = named.group(1)
            imports.setdefault(library, [])
            continue
        if not line.strip():
            library = None
            continue
        function = FUNCTION_LINE.match(line)
        if function and library is not None:
            imports[library].append(function.group(1))
    if set(version) != {"Major", "Minor"}:
        raise BadInput("%s: no subsystem version in the header" % program)
    # Every program here imports from kernel32: none read means the output was not understood.
    if not any(library.lower() == "kernel32.dll" and functions
               for library, functions in imports.items()):
        raise BadInput("%s: no functions imported from KERNEL32.dll were read" % program)
    return (version["Major"], version["Minor"]), imports


def needed_version(library, function):
    """The oldest version known to have the function, or None if not known to be newer."""
    for pattern, version in NEWER_LIBRARIES:
        if pattern.search(library):
            return version
    if function in NEWER_FUNCTIONS:
        return NEWER_FUNCTIONS[function]
    for pattern, version in NEWER_FAMILIES:
        if pattern.search(function):
            return version
    return None


def too_new(named, imports):
    """The imports that need a newer version than named, as (library, function, version)."""
    found = []
    for library, functions in sorted(imports.items()):
        for function in functions:
            version = needed_version(library, function)
            if version is not None and version > named:
                found.append((library, function, version))
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump", required=True, help="the mingw-w64 objdump")
    parser.add_argument("programs", nargs="+", help="the .exe files to check")
    options = parser.parse_args()

    failed = False
    for program in options.programs:
        try:
            named, imports = read_program(options.objdump, program)
        except (BadInput, OSError) as error:
            print("FAILED: %s" % error)
            failed = True
            continue
        count = sum(len(functions) for functions in imports.values())
        problems = too_new(named, imports)
        for library, function, version in problems:
            print("FAILED: %s names Windows %d.%d but imports %s!%s (Windows %d.%d on)"
                  % (program, named[0], named[1], library, function, version[0], version[1]))
        if problems:
            failed = True
        else:
            print("%s: Windows %d.%d, %d imported functions from %d libraries, none newer"
                  % (program, named[0], named[1], count, len(imports)))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
