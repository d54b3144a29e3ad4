#!/usr/bin/env python3
"""Writes corpus/ of quendo_registers from the blocks of the Quendo device's tests."""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from corpus_seeds import chunk, write_corpus  # noqa: E402


def registers(values):
    return bytes([len(values)]) + b"".join(struct.pack(">H", v) for v in values)


def describe(start, end, kind, spare=0):
    return bytes([start, end, kind, spare])


FLOAT_12_5 = [0x4148, 0x0000]
SEEDS = {
    "identification-13": chunk(bytes.fromhex("0000000100030FAC010203040500")) + chunk(b"line QUENDO 2")
        + registers([]),
    "identification-12": chunk(bytes.fromhex("0000000100030F9F0102030405")) + chunk(b"QNTC") + registers([]),
    "identification-17": chunk(bytes.fromhex("0000000200030FAC01020A040500000000")) + chunk(b"") + registers([]),
    "identification-short": chunk(bytes.fromhex("00000001000300000000")) + chunk(b"KORB") + registers([]),
    "event-block": chunk(b"") + chunk(b"") + registers([7, 8, 9, 10] + FLOAT_12_5)
        + describe(0, 0, 0) + describe(1, 3, 1) + describe(4, 5, 2),
    "float-out-of-range": chunk(b"") + chunk(b"") + registers([0x7F80, 0x0000, 0x7FC0, 0x0001, 0x4F80, 0])
        + describe(0, 1, 2) + describe(2, 3, 2) + describe(4, 5, 2),
    "spans-past-the-block": chunk(b"") + chunk(b"") + registers([1, 2])
        + describe(1, 0, 1) + describe(0, 1, 1, 0x85) + describe(3, 3, 0) + describe(0, 2, 2) + describe(0, 0, 3),
}


def main():
    write_corpus(__file__, SEEDS)


if __name__ == "__main__":
    main()
