"""One directory of many small files, the same every time: the benchmarks' flat tree.

Names as the standard tree gives them (a third of them long names that need 8.3 short
forms), sizes 0 to 1,000 bytes, so that the work is the directory and not the data.
"""
import os
import random


def make_flat_tree(path, files, seed=11):
    """Makes path (which must not exist) holding `files` files; returns path."""
    rnd = random.Random(seed)
    os.makedirs(path)
    for f in range(files):
        name = "file%04d.dat" % f if f % 3 else "a long file name %d.text" % f
        with open(os.path.join(path, name), "wb") as fh:
            fh.write(rnd.randbytes(rnd.choice([0, 100, 500, 1000])))
    return path
