"""Keeps fontforge's own remarks on the fonts it reads out of the build log."""

import contextlib
import os
import sys


@contextlib.contextmanager
def quiet():
    """Sends what fontforge itself writes to the standard error to /dev/null.

    fontforge remarks on every glyph name of a source font that differs from
    the standard list; those remarks are not faults of ours. Python's own
    errors are written after the block and still show.
    """
    sys.stderr.flush()
    saved = os.dup(2)
    try:
        with open(os.devnull, "w") as null:
            os.dup2(null.fileno(), 2)
            try:
                yield
            finally:
                os.dup2(saved, 2)
    finally:
        os.close(saved)
