"""Paired timing of two commands, for the benchmarks against the tools users know.

A pair is one run of ours and one of the peer's, each after its own preparation (copying a
blank image, removing an output directory). The sides alternate, so that a change in the
machine's load falls on both, and the ratio of each pair is taken before the medians: the
figures printed are the median, min and max of those ratios. Times are wall-clock seconds
of the command alone and of preparation plus command.
"""
import os
import statistics
import subprocess
import time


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


def report(title, ours, peer, runs, peer_name):
    """Runs the pairs and prints one table row: times in ms, ratios with and without the
    preparation."""
    paired(ours, peer, runs)
    print("| %s | %s | %s | %s | %s |" % (
        title, median_min_max(ours.alone, 1000, "%.1f"), median_min_max(peer.alone, 1000, "%.1f"),
        median_min_max(ratios(ours, peer, whole=True)),
        median_min_max(ratios(ours, peer, whole=False))))


def table_head(peer_name):
    print("| work | tarnex ms, median (min-max) | %s ms | ratio, each with its preparation | "
          "ratio, command alone |" % peer_name)
    print("|---|---|---|---|---|")
