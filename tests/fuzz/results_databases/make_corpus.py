#!/usr/bin/env python3
"""Writes corpus/ of results_databases: edits of the example run (see the
target's source) and whole files of other kinds."""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from corpus_seeds import chunk, write_corpus  # noqa: E402


def edit(table, column, row, kind, value=b""):
    return bytes([table, column, row, kind]) + chunk(value)


SEEDS = {
    "example-as-it-is": bytes([0]),
    "texts-everywhere": bytes([0]) + b"".join(edit(t, c, 0, 3, b"'; DROP TABLE x; --\x00\xff") for t in range(8)
                                                for c in range(4)),
    "nulls": bytes([0]) + b"".join(edit(t, c, r, 0) for t in range(8) for c in range(3) for r in range(2)),
    "huge-numbers": bytes([0]) + b"".join(edit(t, c, 0, 1, struct.pack(">q", -2 ** 63)) for t in range(8)
                                            for c in range(5)),
    "reals": bytes([0]) + b"".join(edit(t, c, 1, 2, b"1e308") + edit(t, c, 2, 2, b"nan") for t in range(8)
                                     for c in range(5)),
    "bytes": bytes([0]) + b"".join(edit(t, c, 0, 4, b"\x00\x01[{\"") for t in range(8) for c in range(5)),
    "rows-deleted": bytes([0]) + b"".join(edit(t, 0, 0, 5) for t in range(8)),
    "sequence-not-an-array": bytes([0]) + b"".join(edit(t, c, 0, 3, b'{"reportTemplate": "../../x"}')
                                                     for t in range(8) for c in range(6)),
    "not-a-database": bytes([1]) + b"SQLite format 3\x00" + b"\x10\x00" + b"\x00" * 80,
    "empty-file": bytes([1]),
}


def main():
    write_corpus(__file__, SEEDS)


if __name__ == "__main__":
    main()
