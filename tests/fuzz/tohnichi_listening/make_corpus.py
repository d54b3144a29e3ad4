#!/usr/bin/env python3
# Writes corpus/ from the wrench lines of the Tohnichi tools' tests: the FD
# wrench's torque and torque-and-angle lines, the FH wrench's OK and NOK
# lines, another wrench's and malformed ones, through the receiver device
# (the first byte a scene, the second how the reads are cut) and handed to
# the tool as made-up device replies.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from corpus_seeds import chunk, write_corpus

FD, FH = 0x00, 0x01
IGNORE, NO_SERIAL, NO_PRESET, ANGLE, LOCKED, REPEATS, DIRECT = 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80


def fdd(torque, tag, serial=b"WR-07"):
    return b"FDD,01," + torque + b",N.m," + serial + b",x," + tag


def fddad(torque, angle, tag, serial=b"WR-07"):
    return b"FDDAD,01," + torque + b",N.m," + angle + b"," + serial + b",x," + tag


def lines(*frames):
    return b"".join(frame + b"\r\n" for frame in frames)


def direct(*replies):
    """Device replies as the tool gets them: (frame, frame id, flags)."""
    out = b""
    for frame, frame_id, flags in replies:
        out += bytes([flags, frame_id]) + chunk(frame)
    return out


fd_lines = lines(fdd(b"11", b"T1"), fdd(b"13", b"T2"), fdd(b"9.5", b"T3"), fdd(b"11", b"T3"),
                 fdd(b"11", b"T4", b"WR-08"))
fd_angle_lines = lines(fddad(b"11", b"45", b"A1"), fddad(b"11", b"70", b"A2"), fddad(b"13", b"20", b"A3"),
                       fdd(b"11", b"A4"))
fh_lines = lines(b"H,101,WR-07", b"H,102,WR-07", b"H,103,WR-07", b"H,101,x,WR-07,a,b", b"H,101,WR-07,a,b",
                 b"H,101,wr-07", b"H,101,WR-07\0junk", b"H,101")

write_corpus(__file__, {
    "fd-clicks": bytes([FD, 0]) + fd_lines,
    "fd-clicks-cut": bytes([FD, 5]) + fd_lines,
    "fd-clicks-repeated-deliveries": bytes([FD | REPEATS, 9]) + fd_lines,
    "fd-angle": bytes([FD | ANGLE, 0]) + fd_angle_lines,
    "fd-no-preset": bytes([FD | NO_PRESET, 0]) + fd_lines,
    "fd-no-serial": bytes([FD | NO_SERIAL, 0]) + fd_lines,
    "fd-wrong-serial-ignored": bytes([FD | IGNORE, 0]) + fd_lines,
    "fd-locked": bytes([FD | LOCKED, 0]) + fd_lines,
    "fh-clicks": bytes([FH, 0]) + fh_lines,
    "fh-clicks-cut": bytes([FH, 3]) + fh_lines,
    "fh-wrong-serial-ignored": bytes([FH | IGNORE, 0]) + fh_lines,
    "fh-no-serial": bytes([FH | NO_SERIAL, 0]) + fh_lines,
    "fh-long-line": bytes([FH, 0]) + b"H,101," + b"W" * 5000 + b"\r\nH,101,WR-07\r\n",
    "fh-direct": bytes([FH | DIRECT]) + direct((b"H,101,WR-07", 1, 0), (b"H,101,WR-07", 1, 0), (b"H,102,WR-07", 2, 0),
                                               (b"H,101,WR-08", 3, 1), (b"", 4, 2), (b"H,101,WR-07", 5, 4),
                                               (b"H,102,WR-07", 6, 8)),
    "fd-direct": bytes([FD | DIRECT]) + direct((fdd(b"11", b"T1"), 1, 0), (fdd(b"11", b"T1"), 2, 0),
                                               (fddad(b"11", b"45", b"T2"), 3, 0), (fdd(b"nan", b"T5"), 4, 0),
                                               (fdd(b"1e308", b"T6"), 5, 4), (b"FDD,,,,,,", 6, 0)),
})
