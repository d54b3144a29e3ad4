#!/usr/bin/env python3
# Writes corpus/: the shipped catalogue as it is, under each filter, and
# with a few cells set to odd values or rows deleted (edits of
# support/sqlite_cell_edits.h: table, column, row, kind, value chunk).
import os

here = os.path.dirname(os.path.abspath(__file__))
corpus = os.path.join(here, "corpus")
os.makedirs(corpus, exist_ok=True)


def edit(table, column, row, kind, value=b""):
    return bytes([table, column, row, kind, len(value)]) + value


seeds = {
    "as-shipped": b"\0",
    "filtered": b"\x16",
    "filtered-by-parent": b"\x24",
    "null-cells": b"\0" + b"".join(edit(t, c, 0, 0) for t in range(7) for c in range(3)),
    "texts-in-numbers": b"\0" + b"".join(edit(t, 4, r, 3, b"many") for t in range(7) for r in range(2)),
    "huge-numbers": b"\0" + b"".join(edit(t, c, 1, 1, b"\x7f\xff\xff\xff\xff\xff\xff\xff") for t in range(7) for c in range(5)),
    "deleted-rows": b"\0" + b"".join(edit(t, 0, 0, 5) for t in range(7)),
    "bytes-in-texts": b"\x02" + b"".join(edit(t, 2, 0, 4, b"\xff\x00\xfe") for t in range(7)),
    "not-a-database": b"\x01SQLite format 3\0not really",
}
for name, data in seeds.items():
    with open(os.path.join(corpus, name), "wb") as seed:
        seed.write(data)
