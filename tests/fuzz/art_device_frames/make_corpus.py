#!/usr/bin/env python3
# Writes corpus/ from the exchanges of the ART device's tests and the ART
# tool's: an instruction passed down, its acknowledgement and replies passed
# up, their acknowledgements passed down, a recurrent order stopped through
# the device, errors, and messages of elements that are not below it.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from corpus_seeds import chunk, variant, variant_map, write_corpus

KEYS = ["parameters", "pointId", "toolName", "doneOk", "results", "errDetails", "orderFinished",
        "parentInstructionId"]
INSTRUCTION, INSTRUCTION_ACK, REPLY, ERROR, REPLY_ACK = range(5)
TOOL, LOWER, STRANGER, SECOND = (0 << 3), (1 << 3), (2 << 3), (3 << 3)
NO_LOWER, ONE_LOWER, TWO_LOWERS = 0, 1, 2


def instruction(name, parameters, sender=TOOL, timeout=None):
    out = bytes([INSTRUCTION | sender | (0x20 if timeout is not None else 0)]) + chunk(name.encode())
    out += variant_map(parameters, KEYS)
    if timeout is not None:
        out += variant(timeout, KEYS)
    return out


def instruction_ack(sent, order_id, stop=b"", sender=LOWER):
    """Acknowledges the device's message number \\a sent (in the order it sent them)."""
    return bytes([INSTRUCTION_ACK | sender, sent]) + variant(order_id, KEYS) + chunk(stop)


def reply(order_id, data, sender=LOWER):
    return bytes([REPLY | sender]) + variant(order_id, KEYS) + variant_map(data, KEYS)


def reply_ack(sent, order_id, sender=TOOL):
    return bytes([REPLY_ACK | sender, sent]) + variant(order_id, KEYS)


def error(sent, code, data, sender=LOWER):
    return bytes([ERROR | sender, sent]) + variant(code, KEYS) + variant_map(data, KEYS)


point = {"parameters": {"pointId": 3, "teach": True}}
write_corpus(__file__, {
    "add-point": bytes([ONE_LOWER]) + instruction("addPoint", point, timeout=4000) + instruction_ack(0, 77)
    + reply(77, {"results": {"doneOk": True, "pointId": 3}}) + reply_ack(2, 77),
    "check-status-stopped": bytes([ONE_LOWER]) + instruction("checkStatus", {"toolName": "art_tool_7"})
    + instruction_ack(0, 78, b"stopCheckStatus") + reply(78, {"results": {"message": "ready"}})
    + reply_ack(2, 78) + reply(78, {"results": {"message": "lost"}}) + instruction("stopCheckStatus", {"orderId": 78})
    + instruction_ack(5, 79) + reply(78, {"orderFinished": True}),
    "no-lower": bytes([NO_LOWER]) + instruction("resetPoints", {}),
    "two-lowers": bytes([TWO_LOWERS]) + instruction("setTarget", {"parameters": {"targetId": 3}}),
    "error-below": bytes([ONE_LOWER]) + instruction("init", {"parameters": {"toolOffset": 20}})
    + error(0, 6, {"errDetails": "unknown command"}) + instruction_ack(0, 0),
    "strangers": bytes([ONE_LOWER]) + instruction("deletePoint", {"parameters": {"pointId": 7}})
    + instruction_ack(0, 80, sender=STRANGER) + reply(80, {"doneOk": True}, sender=STRANGER)
    + instruction_ack(0, 80) + reply(80, {"doneOk": True}) + reply_ack(2, 80, sender=STRANGER),
    "reply-before-instruction": bytes([ONE_LOWER]) + reply(5, {"doneOk": True}) + instruction_ack(0, 5),
})
