#!/usr/bin/env python3
"""Checks that the layers of the source tree run one way.

Every quoted include of a source file under a layer must name a header of that layer or of
a layer it may use (README.md, "Layout"); the settings record of the command line is named
only in the front end. A violation is printed with its file and line, and the exit status
is 1.

  python3 tests/layers/check_layers.py [--root DIR]
"""
import argparse
import os
import re
import sys

# Each layer: its folder, the folder prefix its includes are written with, and the layers
# it may include besides itself.
LAYERS = {
    "host": ("platform/host", "host/", []),
    "cardlibs": ("platform/cardlibs", "cardlibs/", []),
    "cardbay": ("platform/cardbay", None, ["cardlibs", "host"]),
    "console": ("clients/tarnex/console", "console/", ["host"]),
    "cardaccess": ("clients/tarnex/cardaccess", "cardaccess/", ["console", "cardlibs", "host"]),
    "ffs2": ("lib/ffs2", "ffs2/", []),
    "commands": ("clients/tarnex/commands", "commands/",
                 ["ffs2", "cardaccess", "console", "cardlibs", "host"]),
    "frontend": ("clients/tarnex/frontend", "frontend/",
                 ["commands", "ffs2", "cardaccess", "console", "cardlibs", "host"]),
    "ffs2mount": ("tools/ffs2mount", None, ["ffs2", "host"]),
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SETTINGS = re.compile(r"\bSettings\b|frontend/settings\.h")


def layer_of_include(path):
    for name, (_, prefix, _) in LAYERS.items():
        if prefix and path.startswith(prefix):
            return name
    return None


def source_files(folder):
    for directory, _, files in os.walk(folder):
        for name in sorted(files):
            if name.endswith((".h", ".cpp")):
                yield os.path.join(directory, name)


def check(root):
    faults = []
    for layer, (folder, _, allowed) in LAYERS.items():
        for path in source_files(os.path.join(root, folder)):
            shown = os.path.relpath(path, root)
            with open(path, encoding="utf-8", errors="replace") as handle:
                lines = handle.read().splitlines()
            for number, line in enumerate(lines, 1):
                match = INCLUDE.match(line)
                if match:
                    target = layer_of_include(match.group(1))
                    if target is None and "/" in match.group(1):
                        faults.append("%s:%d: includes %s, which belongs to no layer"
                                      % (shown, number, match.group(1)))
                    elif target not in (None, layer) and target not in allowed:
                        faults.append("%s:%d: %s includes %s (%s)"
                                      % (shown, number, layer, match.group(1), target))
                if layer != "frontend" and SETTINGS.search(line.split("//")[0]):
                    faults.append("%s:%d: the settings record outside the front end"
                                  % (shown, number))
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), "..", ".."))
    root = os.path.abspath(parser.parse_args().root)
    faults = check(root)
    for fault in faults:
        print(fault)
    print("%d layer fault(s)" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
