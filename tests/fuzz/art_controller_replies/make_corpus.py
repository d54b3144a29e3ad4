#!/usr/bin/env python3
# Writes corpus/ from the ART controller element's replies in the ART tool's
# tests: for each command of the tool (the first byte), the replies its
# element gives (a step byte, then the map as variant_fuzz.h reads it) and
# the end of its instruction.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from corpus_seeds import variant_map, write_corpus

KEYS = ["results", "doneOk", "pointId", "pointState", "message", "proximity", "color", "errorMessage", "axis1",
        "axis2", "axis3", "location1", "location2", "location3", "errDetails", "cmd_success", "orderFinished",
        "parameters"]
COMMANDS = ["init", "addPoint", "editPoint", "deletePoint", "pollPointState", "loadPoints", "resetPoints",
            "setTarget", "checkStatus"]


def entries(m):
    return variant_map(m, KEYS)


def seed(command, *replies, end=None):
    out = bytes([COMMANDS.index(command)])
    for reply in replies:
        out += bytes([0]) + entries(reply)
    if end is not None:
        out += bytes([0xC0 if end else 0x80])
    return out


point = {"doneOk": True, "errorMessage": "", "pointId": 3, "axis1": 10, "axis2": 20, "axis3": 30,
         "location1": 120, "location2": -5, "location3": 7}
state = {"pointId": 3, "pointState": 2, "message": "ok", "proximity": "in"}

write_corpus(__file__, {
    "init-confirmed": seed("init", {"doneOk": True}),
    "init-refused": seed("init", {"doneOk": False}),
    "init-unanswered": seed("init", end=False),
    "add-point": seed("addPoint", {"results": point}),
    "add-point-partial": seed("addPoint", {"results": {"doneOk": True, "pointId": 3}}),
    "add-point-top-level": seed("addPoint", {"doneOk": True}),
    "add-point-refused": seed("addPoint", {"results": {"doneOk": False, "errorMessage": "no marker"}}),
    "edit-point": seed("editPoint", {"doneOk": True}),
    "delete-point": seed("deletePoint", {"doneOk": True}),
    "delete-point-refused": seed("deletePoint", {"doneOk": False, "errDetails": "unknown point"}),
    "poll": seed("pollPointState", {"results": state}, {"results": dict(state, pointState=1, proximity="near")}),
    "poll-odd": seed("pollPointState", {"results": "x"}, {"results": {"pointId": -1, "pointState": 1.5e300}},
                     end=False),
    "load-points": seed("loadPoints", {"doneOk": True}),
    "reset-points": seed("resetPoints", {"doneOk": False}),
    "set-target": seed("setTarget", {"doneOk": True}),
    "set-target-refused": seed("setTarget", {"doneOk": False}, {"doneOk": "yes"}),
    "check-status": seed("checkStatus", {"results": {"message": "ready", "color": "green"}},
                         {"results": {"message": "lost", "color": "red"}}),
    "check-status-ended": seed("checkStatus", {"results": {"message": "ready"}}, end=True),
})
