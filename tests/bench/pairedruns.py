"""Paired timing of two commands, for the benchmarks against the tools users know.

A pair is one run of ours and one of the peer's, each after its own preparation (putting
a blank image in place, removing an output directory). The sides alternate, so that a
change in the machine's load falls on both, and the ratio of each pair is taken before the
medians: the figures printed are the median, min and max of those ratios. Times are
wall-clock seconds of the command alone and of preparation plus command.

How a card image (and the peer's image) came into the page cache decides how much a run
pays to reach it, and that is the user's doing, so each figure is measured three ways
(PLACINGS): the image put in place by `cp`, by `dd bs=32k`, and "cold": put in place by
`cp`, then `sync` and the page cache dropped (`echo 3 > /proc/sys/vm/drop_caches`, root
only) before every run of either side.
"""
import os
import statistics
import subprocess
import time

PLACINGS = ("cp", "dd", "cold")
DROP_CACHES = "/proc/sys/vm/drop_caches"


def can_drop_caches():
    return os.access(DROP_CACHES, os.W_OK)


def drop_caches():
    subprocess.run(["sync"], check=True)
    with open(DROP_CACHES, "w") as fh:
        fh.write("3\n")


def place(source, target, how):
    """Puts a copy of source at target, a new file, the way `how` (a PLACINGS entry) says."""
    if os.path.exists(target):
        os.remove(target)
    if how == "dd":
        subprocess.run(["dd", "if=" + source, "of=" + target, "bs=32k", "status=none"],
                       check=True)
    else:
        subprocess.run(["cp", source, target], check=True)


def placed(how, *steps):
    """A preparation: the steps (functions taking `how`), then for "cold" the page cache
    dropped."""
    def prepare():
        for step in steps:
            step(how)
        if how == "cold":
            drop_caches()
    return prepare


def timed(argv, env=None, cwd=None):
    """Runs a command with its output thrown away; its wall-clock seconds."""
    start = time.perf_counter()
    done = subprocess.run(argv, cwd=cwd, env=env or dict(os.environ), stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        raise SystemExit("failed (%d): %s" % (done.returncode, " ".join(argv)))
    return seconds


def timed_call(function):
    start = time.perf_counter()
    function()
    return time.perf_counter() - start


class Side:
    """One side of a pair: a preparation (a function) and a command (a function returning
    its seconds)."""

    def __init__(self, prepare, command):
        self.prepare = prepare
        self.command = command
        self.alone = []
        self.whole = []

    def run(self, keep):
        prepared = timed_call(self.prepare)
        seconds = self.command()
        if keep:
            self.alone.append(seconds)
            self.whole.append(prepared + seconds)


def paired(ours, peer, runs):
    """Runs `runs` timed pairs after one untimed pair (which fills the page cache)."""
    for number in range(runs + 1):
        for side in (ours, peer):
            side.run(keep=number > 0)
    return ours, peer


def ratios(ours, peer, whole):
    pick = (lambda side: side.whole) if whole else (lambda side: side.alone)
    return [a / b for a, b in zip(pick(ours), pick(peer))]


def median_min_max(values, scale=1.0, form="%.2f"):
    return (form + " (" + form + "-" + form + ")") % (
        statistics.median(values) * scale, min(values) * scale, max(values) * scale)


def report(title, make_sides, runs, peer_name):
    """Runs the pairs of each placing and prints one table row per placing: times in ms,
    ratios of the command alone and with its preparation. make_sides(how) gives the two
    sides (ours, peer) for a placing."""
    for how in PLACINGS:
        if how == "cold" and not can_drop_caches():
            print("| %s | cold | not measured: the page cache cannot be dropped (%s needs "
                  "root) | | | |" % (title, DROP_CACHES))
            continue
        ours, peer = make_sides(how)
        paired(ours, peer, runs)
        print("| %s | %s | %s | %s | %s | %s |" % (
            title, how, median_min_max(ours.alone, 1000, "%.1f"),
            median_min_max(peer.alone, 1000, "%.1f"),
            median_min_max(ratios(ours, peer, whole=False)),
            median_min_max(ratios(ours, peer, whole=True))))


def table_head(peer_name):
    print("| work | image placed by | tarnex ms, median (min-max) | %s ms | ratio, command "
          "alone | ratio, each with its preparation |" % peer_name)
    print("|---|---|---|---|---|---|")
