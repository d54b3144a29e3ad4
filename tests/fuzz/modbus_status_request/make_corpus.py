#!/usr/bin/env python3
"""Writes corpus/ of modbus_status_request: the requests of the status
registers' tests (libraries/information_server/tests) and of plant systems."""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from corpus_seeds import chunk, write_corpus  # noqa: E402

# Running, last run failed, step 3, a tightening, last step OK.
PUBLISHED = struct.pack(">5H", 1, 3, 3, 4, 2)


def request(code, data):
    return bytes([code]) + chunk(data)


SEEDS = {
    "read-holding": PUBLISHED + request(0x03, struct.pack(">HH", 0, 5)),
    "read-past-the-map": PUBLISHED + request(0x03, struct.pack(">HH", 45, 10)),
    "read-every-table": PUBLISHED + request(0x01, struct.pack(">HH", 0, 10)) + request(0x02, struct.pack(">HH", 0, 10))
        + request(0x04, struct.pack(">HH", 0, 10)),
    "write-single-register": PUBLISHED + request(0x06, struct.pack(">HH", 0, 0)),
    "write-single-coil": PUBLISHED + request(0x05, struct.pack(">HH", 1, 0xFF00)),
    "write-multiple-registers": PUBLISHED + request(0x10, struct.pack(">HHB", 0, 2, 4) + struct.pack(">HH", 7, 7)),
    "write-multiple-coils": PUBLISHED + request(0x0F, struct.pack(">HHBB", 0, 8, 1, 0xFF)),
    "mask-write": PUBLISHED + request(0x16, struct.pack(">HHH", 1, 0, 0xFFFF)),
    "read-write-multiple": PUBLISHED + request(0x17, struct.pack(">HHHHB", 0, 5, 0, 1, 2) + struct.pack(">H", 9)),
    "device-identification": PUBLISHED + request(0x2B, bytes([0x0E, 0x01, 0x00])),
    "diagnostics-echo": PUBLISHED + request(0x08, struct.pack(">HH", 0, 0x1234)),
    "report-server-id": PUBLISHED + request(0x11, b""),
    "fifo-queue": PUBLISHED + request(0x18, struct.pack(">H", 0)),
    "unknown-function": PUBLISHED + request(0x41, b"\x00\x01"),
}

if __name__ == "__main__":
    write_corpus(__file__, SEEDS)
