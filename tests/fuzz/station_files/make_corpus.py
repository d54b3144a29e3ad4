#!/usr/bin/env python3
"""Writes corpus/ of station_files: one seed per reader (its first byte),
from the files and answers of the station's own tests."""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from corpus_seeds import write_corpus  # noqa: E402


PROFILE = {"uuid": "{2b0f3c8e-7a44-4d55-9b7e-0c4d1e2f3a4b}", "name": "S1", "ipAdress": "10.0.0.7",
           "port": 8080, "sequences": ["SEQ1_1_Name_V"], "elementsFile": "elements.json"}
ANSWER = {"commandName": "getSequencesList", "status": True,
          "sequencesList": ["SEQ1_1_Name_V", "SEQ1_2_Name_V"], "workstationName": "Station 7",
          "sequenceStatus": 0, "stepIndex": 3, "error": ""}
SEEDS = {
    "profile": (0, json.dumps(PROFILE).encode()),
    "profile-not-an-object": (0, b"[1,2,3]"),
    "station-answer": (1, json.dumps(ANSWER).encode()),
    "station-answer-refused": (1, b'{"commandName":"uploadSequence","status":false,"error":"Access denied"}'),
    "ravik": (2, b'{"workstation_mode": "mechanical", "control_torque_factor": 55}\x00'
                 b'{"columns":["Reference","Torque"],"values":["A1","B2"]}'),
    "ravik-factor-text": (2, b'{"workstation_mode": "electrical", "control_torque_factor": "45"}'),
    "recovery-code": (3, b"pbkdf2-sha256:1000:00112233445566778899aabbccddeeff:"
                         + b"ab" * 32 + b"\n"),
    "recovery-code-many-iterations": (3, b"pbkdf2-sha256:999999:0011:" + b"cd" * 32),
    "launch-answer": (4, b'{"status": true, "sequenceName": "SEQ1_2_Name_V"}\n\x00'),
    "launch-answer-error": (4, b"\x00Traceback (most recent call last):\n  ValueError\n"),
    "printers": (5, b"Name  PortName\nP1  10.0.0.5\nUSB  USB001\n"
                    b"network socket://10.0.0.5:9100\ndirect usb://Zebra/ZD420\n"
                    b"system default destination: P1\n"),
    "nmcli": (6, b"eth0:ethernet:connected:LAN\nwlan0:wifi:disconnected:\n"
                 b"IP4.ADDRESS[1]:192.168.1.20/24\nIP4.GATEWAY:192.168.1.1\nipv4.method:manual\n"
                 b"lo:loopback:unmanaged:Wired\\: office\\\\x\n"),
    "trace": (7, b'{"tracePrmDisplayTimeLimit": 60, "tracePrmLogFileMaxSize": 1048576,'
                 b' "tracePrmLogFileMaxCount": 3, "tracePrmUdpPort": 23456}'),
    "gpio-high": (8, b"1\n"),
    "gpio-odd": (8, b"  +1\x00junk"),
}


def main():
    write_corpus(__file__, {name: bytes([reader]) + data for name, (reader, data) in SEEDS.items()})


if __name__ == "__main__":
    main()
