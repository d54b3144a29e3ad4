#!/usr/bin/env python3
# Writes corpus/ from the frames of the Open Protocol controller simulator
# (tests/support/openprotocol) and the driver's tests: each seed is a flags
# byte and chunks, as fuzz_open_protocol_frame.cpp reads them.
import os

here = os.path.dirname(os.path.abspath(__file__))
corpus = os.path.join(here, "corpus")
os.makedirs(corpus, exist_ok=True)

HANDSHAKE, RESULT_1, RESULT_2, JOB_INFO, PSET_IDS, UNSUBSCRIBE, PSET_DATA, TOOL_DATA = (1 << i for i in range(8))


def frame(mid, data=b"", revision=1, spindle=0):
    spindle_field = b"%02d" % spindle if spindle > 0 else b"  "
    return b"%04d%04d%03d   " % (20 + len(data), mid, revision) + spindle_field + b"    " + data


def sent(*frames):
    return b"".join(f + b"\0" for f in frames)


def chunks(*parts):
    out = b""
    for part in parts:
        assert len(part) < 256, len(part)
        out += bytes([len(part)]) + part
    return out


def cut(data, *at):
    edges = [0, *at, len(data)]
    return [data[a:b] for a, b in zip(edges, edges[1:])]


START_ACK = frame(2, b"010001" + b"0201" + b"03" + b"Test controller".ljust(25))
ACCEPTED = lambda mid: frame(5, b"%04d" % mid)
ERROR = lambda mid, code: frame(4, b"%04d%02d" % (mid, code))
TOOL_DATA_FRAME = (b"00810041001         " b"01" b"TOOLSERIAL0001" b"02" b"0000001234"
                   b"03" b"2026-01-02:03:04:05" b"04" b"0000000042")
PSET_FRAME = (b"01040013001         " b"01" b"004" b"02" b"Wheel nut                " b"03" b"1" b"04" b"02"
              b"05" b"001000" b"06" b"001500" b"07" b"001200" b"08" b"00030" b"09" b"00090" b"10" b"00007")
JOB_INFO_FRAME = b"00630035001   01    " b"01" b"AB" b"02" b"1" b"03" b"0" b"04" b"0003" b"05" b"0002" b"06" b"2026-01-02:03:04:05"


def last_result(spindle=b"01"):
    return (b"02310061001   " + spindle + b"    "
            b"01" b"0001" b"02" b"01" b"03" b"Station 1                "
            b"04" b"VIN0000000000000000000001" b"05" b"01" b"06" b"003" b"07" b"0001" b"08" b"0002"
            b"09" b"1" b"10" b"1" b"11" b"1"
            b"12" b"000100" b"13" b"000200" b"14" b"000150" b"15" b"001234" b"16" b"00010" b"17" b"00360"
            b"18" b"00180" b"19" b"00190" b"20" b"2026-01-02:03:04:05" b"21" b"2026-01-01:00:00:00"
            b"22" b"1" b"23" b"0000012345")


RESULT = last_result()
seeds = {
    "handshake-by-the-input": bytes([0]) + chunks(sent(START_ACK), sent(frame(9999))),
    "handshake-refused": bytes([0]) + chunks(sent(ERROR(1, 96))),
    "handshake-in-chunks": bytes([0]) + chunks(*cut(sent(START_ACK), 3, 20, 40)),
    "keep-alive-echo": bytes([HANDSHAKE]) + chunks(sent(frame(9999))),
    "result-subscription": bytes([HANDSHAKE | RESULT_1]) + chunks(sent(ACCEPTED(60)), sent(RESULT)),
    "result-in-chunks": bytes([HANDSHAKE | RESULT_1]) + chunks(sent(ACCEPTED(60)), *cut(sent(RESULT), 4, 11, 20, 120)),
    "result-and-keep-alive-joined": bytes([HANDSHAKE | RESULT_1])
    + chunks(sent(ACCEPTED(60)), sent(frame(9999), RESULT[:200]), RESULT[200:] + b"\0" + sent(frame(9999))),
    "result-without-nul": bytes([HANDSHAKE | RESULT_1]) + chunks(ACCEPTED(60), RESULT, RESULT),
    "result-subscription-refused": bytes([HANDSHAKE | RESULT_1]) + chunks(sent(ERROR(60, 6))),
    "two-spindles": bytes([HANDSHAKE | RESULT_1 | RESULT_2])
    + chunks(sent(ACCEPTED(60)), sent(ACCEPTED(60)), sent(last_result(b"02")), sent(last_result(b"01")),
             sent(last_result(b"  "))),
    "job-info": bytes([HANDSHAKE | JOB_INFO]) + chunks(sent(ACCEPTED(34)), sent(JOB_INFO_FRAME)),
    "parameter-set-ids": bytes([HANDSHAKE | PSET_IDS]) + chunks(sent(frame(11, b"002001004"))),
    "parameter-set-ids-count-lies": bytes([HANDSHAKE | PSET_IDS]) + chunks(sent(frame(11, b"999001"))),
    "unsubscribe-nothing": bytes([HANDSHAKE | UNSUBSCRIBE]) + chunks(sent(ERROR(63, 10))),
    "unsubscribe-accepted": bytes([HANDSHAKE | UNSUBSCRIBE]) + chunks(sent(ACCEPTED(63))),
    "parameter-set-data": bytes([HANDSHAKE | PSET_DATA]) + chunks(sent(PSET_FRAME)),
    "tool-data": bytes([HANDSHAKE | TOOL_DATA]) + chunks(sent(TOOL_DATA_FRAME)),
    "every-order": bytes([0xFF])
    + chunks(sent(ACCEPTED(60)), sent(ACCEPTED(60)), sent(ACCEPTED(34)), sent(frame(11, b"001004")),
             sent(ERROR(63, 10)), sent(PSET_FRAME), sent(TOOL_DATA_FRAME), sent(RESULT), sent(JOB_INFO_FRAME)),
    "stray-acceptance": bytes([HANDSHAKE]) + chunks(sent(ACCEPTED(42), ERROR(43, 1), frame(9999))),
    "bad-length-then-frame": bytes([HANDSHAKE | TOOL_DATA]) + chunks(b"00x5garbage\0" + sent(TOOL_DATA_FRAME)),
    "length-below-header": bytes([HANDSHAKE | TOOL_DATA]) + chunks(b"0010000100\0" + sent(TOOL_DATA_FRAME)),
    "length-longer-than-frame": bytes([HANDSHAKE | TOOL_DATA]) + chunks(b"0090" + TOOL_DATA_FRAME[4:] + b"\0", b"x" * 20),
    "padding-nuls": bytes([HANDSHAKE | TOOL_DATA]) + chunks(b"\0\0\0" + sent(TOOL_DATA_FRAME) + b"\0\0"),
    "revision-and-spindle-fields": bytes([HANDSHAKE | RESULT_1])
    + chunks(sent(ACCEPTED(60)), sent(frame(61, RESULT[20:], revision=2, spindle=1)),
             sent(b"0020006100 1  1    "[:20]), sent(b"00200061abc   xx    ")),
    "unknown-mid-pushed": bytes([HANDSHAKE]) + chunks(sent(frame(1234, b"whatever"))),
}
for name, data in seeds.items():
    with open(os.path.join(corpus, name), "wb") as f:
        f.write(data)
