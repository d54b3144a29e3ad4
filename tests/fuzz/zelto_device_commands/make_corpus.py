#!/usr/bin/env python3
# Writes corpus/ from the ZELTO device's tests: the channel table of
# zelto_fixture.cpp, the configured mode words, the instructions the tray
# tool and the tests send, and the driver's replies (acknowledged and refused
# writes, readings, malformed values).
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from corpus_seeds import chunk, variant, variant_map, write_corpus

COMMANDS = ["program", "mode", "getValues", "startListening"]
CHANNELS = ["alarm", "program", "mode", "BLOCK"]
INSTRUCTION_KEYS = ["program", "mode", "channel"]
REPLY_KEYS = ["values", "doneOk", "errDetails"]


def channel(name, register, size=None, read=b"holdingRegisters", write=b"singleRegister"):
    fields = 0x01 | 0x04 | 0x08 | (0x02 if size is not None else 0)
    pick = bytes([CHANNELS.index(name)]) if name in CHANNELS else bytes([0x80]) + chunk(name.encode())
    out = pick + bytes([fields]) + variant(register, INSTRUCTION_KEYS)
    if size is not None:
        out += variant(size, INSTRUCTION_KEYS)
    return out + chunk(read) + chunk(write)


FIXTURE = [channel("alarm", 20, 1), channel("program", 10), channel("mode", 11), channel("BLOCK", 30, 4)]


def seed(command, instruction, *replies, table=FIXTURE, words=None, end=None):
    out = bytes([COMMANDS.index(command), len(table)]) + b"".join(table)
    words = words or {}
    out += bytes([(0x01 if "master" in words else 0) | (0x02 if "slave" in words else 0)])
    if "master" in words:
        out += variant(words["master"], INSTRUCTION_KEYS)
    if "slave" in words:
        out += variant(words["slave"], INSTRUCTION_KEYS)
    out += variant_map(instruction, INSTRUCTION_KEYS)
    for reply in replies:
        out += bytes([0]) + variant_map(reply, REPLY_KEYS)
    if end is not None:
        out += bytes([0xC0 if end else 0x80])
    return out


write_corpus(__file__, {
    "program-acknowledged": seed("program", {"program": 3}, {"values": [1]}),
    "program-refused": seed("program", {"program": 3}, {"values": [0]}),
    "program-no-values": seed("program", {"program": 0}, {"doneOk": False}),
    "program-empty-values": seed("program", {"program": 15}, {"values": []}),
    "program-too-high": seed("program", {"program": 16}),
    "program-text": seed("program", {"program": "7"}, {"values": [1]}),
    "program-unanswered": seed("program", {}, end=False),
    "mode-master": seed("mode", {"mode": "master"}, {"values": [1]}),
    "mode-slave-configured": seed("mode", {"mode": "slave"}, {"values": [1]}, words={"master": "5", "slave": " 9 "}),
    "mode-word-too-big": seed("mode", {"mode": "master"}, words={"master": "70000"}),
    "mode-unknown": seed("mode", {"mode": "boss"}),
    "get-values-block": seed("getValues", {"channel": "BLOCK"}, {"values": [1, 2, 3, 4]}),
    "get-values-not-a-list": seed("getValues", {"channel": "alarm"}, {"values": 7}),
    "get-values-no-values": seed("getValues", {"channel": "alarm"}, {"doneOk": False}),
    "get-values-bare-table": seed("getValues", {"channel": "alarm"}, {"values": [0]}, table=[]),
    "get-values-wide-register": seed("getValues", {"channel": "alarm"}, {"values": [0]},
                                     table=[channel("alarm", 70000, 70000)]),
    "listening": seed("startListening", {"channel": "other"}, {"values": [0]}, {"values": [1]}, {"values": "x"},
                      {}, {"values": [0]}),
    "listening-ended": seed("startListening", {"channel": "alarm"}, {"values": [1]}, end=True),
})
