"""Keeps fontforge's own remarks on the fonts it reads out of the build log."""

import contextlib
import os
import sys


@contextlib.contextmanager
def quiet():
    """Sends what fontforge itself writes on the standard outputs to /dev/null.

    fontforge announces itself when its module loads and remarks on every
    glyph name of a source font that differs from the standard list; none of
    that is a fault of ours. Python's own errors are written after the block
    and still show.
    """
    sys.stdout.flush()
    sys.stderr.flush()
    saved = [os.dup(1), os.dup(2)]
    try:
        with open(os.devnull, "w") as null:
            os.dup2(null.fileno(), 1)
            os.dup2(null.fileno(), 2)
            try:
                yield
            finally:
                os.dup2(saved[0], 1)
                os.dup2(saved[1], 2)
    finally:
        for fd in saved:
            os.close(fd)
