#!/usr/bin/env python3
"""Writes corpus/ of mqtt_remote_command: the remote commands of the MQTT
service's tests. Each file is a byte choosing the topic (0: the command
topic; 1: the topic is the text up to the first line feed) and the
payload; a line feed in the payload separates two messages."""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
COMMAND_TOPIC = b"HALVO_CORVEL/P-100/COMMAND"
JOB = {"job_id": "J", "job_version": "3", "job_name": "Door panel", "serial_no": "P-100"}


def command(command_id, correlation_id, sender, parameters=None):
    header = {}
    if correlation_id:
        header["correlation_id"] = correlation_id
    if sender:
        header["sender_id"] = sender
    payload = {"command_id": command_id}
    if parameters:
        payload["parameters"] = parameters
    return json.dumps({"header": header, "payload": payload}, separators=(",", ":")).encode()


SEEDS = {
    "start": (0, command("start_sequence", "c-1", "mes-01", JOB)),
    "start-step-level": (0, command("start_sequence", "c-2", "mes-01", dict(JOB, feedback_level="step"))),
    "continue-sequence-level": (0, command("continue_sequence", "c-3", "mes-01",
                                           dict(JOB, feedback_level="sequence"))),
    "reset": (0, command("reset_sequence", "c-4", "scada", JOB)),
    "stop": (0, command("stop_sequence", "c-5", "mes-01")),
    "unknown-command": (0, command("marker", "c-6", "mes-01")),
    "sender-not-accepted": (0, command("start_sequence", "c-7", "intruder", JOB)),
    "no-sender": (0, command("start_sequence", "c-8", "", JOB)),
    "sender-other-case": (0, command("start_sequence", "c-9", "MES-01", JOB)),
    "unknown-job": (0, command("start_sequence", "c-10", "mes-01", dict(JOB, job_id="X"))),
    "no-correlation-id": (0, command("start_sequence", "", "mes-01", JOB)),
    "redelivery": (0, command("start_sequence", "c-11", "mes-01", JOB) + b"\n"
                   + command("start_sequence", "c-11", "mes-01", JOB)),
    "refused-twice": (0, command("start_sequence", "c-12", "intruder", JOB) + b"\n"
                      + command("start_sequence", "c-12", "intruder", JOB)),
    "not-json": (0, b"{\"header\": {"),
    "json-array": (0, b"[1, 2]"),
    "no-payload": (0, b"{\"header\":{\"correlation_id\":\"c-x\",\"sender_id\":\"mes-01\"}}"),
    "no-header": (0, b"{\"payload\":{\"command_id\":\"start_sequence\"}}"),
    "empty-command-id": (0, command("", "c-x", "mes-01")),
    "command-id-not-text": (0, b"{\"header\":{\"correlation_id\":\"c-x\",\"sender_id\":\"mes-01\"},"
                               b"\"payload\":{\"command_id\":7}}"),
    "parameters-of-other-types": (0, b"{\"header\":{\"correlation_id\":[1],\"sender_id\":\"mes-01\"},"
                                     b"\"payload\":{\"command_id\":\"start_sequence\",\"parameters\":"
                                     b"{\"job_id\":null,\"serial_no\":12,\"feedback_level\":{}}}}"),
    "another-topic": (1, b"FACTORY/elsewhere/COMMAND\n" + command("start_sequence", "c-13", "mes-01", JOB)),
    "below-command-topic": (1, COMMAND_TOPIC + b"/extra\n" + command("start_sequence", "c-14", "mes-01", JOB)),
    "command-topic-given": (1, COMMAND_TOPIC + b"\n" + command("stop_sequence", "c-15", "mes-01")),
}


def main():
    folder = os.path.join(HERE, "corpus")
    os.makedirs(folder, exist_ok=True)
    for name, (topic, data) in SEEDS.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(bytes([topic]) + data)


if __name__ == "__main__":
    main()
