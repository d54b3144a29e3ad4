#!/usr/bin/env python3
"""Writes the seed corpora of the file targets (sequence_json, seq_archive,
elements_json, configuration_files, configuration_update) from the documents
and archives the project's own tests use. Run from anywhere; the files land
in each target's corpus/ folder. Archives are made by Python's zipfile, as
the tests make theirs, stored and deflated."""

import io
import json
import os
import struct
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
FUZZ = os.path.dirname(HERE)
ROOT = os.path.dirname(os.path.dirname(FUZZ))

UUID = "{3f1c2a9e-8b7d-4c6e-9a1f-0d2e3b4c5a6f}"


def write(target, name, data):
    folder = os.path.join(FUZZ, target, "corpus")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())


def zipped(entries, compression=zipfile.ZIP_STORED):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", compression) as archive:
        for name, content in entries:
            archive.writestr(name, content)
    return buffer.getvalue()


def png():
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\x00" + b"\x00\x00\xff" * 2 for _ in range(2))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def general(version="VelmarSequenceGeneralObjectV2", uuid=UUID, **extra):
    node = {"id": "S1", "type": "tab", "label": "seq", "uuid": uuid, "formatVersion": version,
            "info": "Bench sequence", "version": 1, "toolsTable": [{"label": "T1", "stepIds": ["{m1}"]}],
            "parameters": {"torque": "12"}, "sequenceTime": 0, "reportTemplate": "", "printerName": ""}
    node.update(extra)
    return node


def wires(*ids):
    return [{"w": 0, "id": i} for i in ids]


def sequences():
    link = {"name": "a.png", "uuid": "{m1}", "adress": "server/share", "path": "docs/", "lastModification": "1"}
    chain = [
        general(externalLinks=[link]),
        {"id": "{in}", "type": "link in", "label": "start", "wires": wires("{m1}")},
        {"id": "{m1}", "type": "message", "label": "Read", "actionType": "buttonInput", "info": "",
         "tools": {"tool": "T1"}, "media": {"type": "image", "source": "a.png", "externalMedia": True},
         "actions": [{"id": "OK", "label": "OK", "media": {"type": "image", "source": "a.png"}}],
         "wires": wires("{t1}")},
        {"id": "{t1}", "type": "tightening", "label": "Tighten", "tools": {"tool": "T1", "positioning": "",
         "bitSocket": ""}, "actions": [{"id": "A1", "label": "screw 1", "pset_id": 3}], "wires": wires("{out}")},
        {"id": "{out}", "type": "link out", "label": "end", "wires": []},
    ]
    odd = [
        {"id": "{a}", "type": "link in", "label": "a", "wires": [{"id": "{b}"}, {"id": "{none}", "w": 1}]},
        2,
        {"id": "{b}", "type": "tab", "label": "b"},
        general("VelmarSequenceGeneralObjectV1", id="G1"),
    ]
    climbing = dict(link, path="docs/../../outside/", name="secret.png")
    return {
        "valid-v1.json": [general("VelmarSequenceGeneralObjectV1"),
                          {"id": "{in}", "type": "link in", "label": "in", "wires": []}],
        "chain.json": chain,
        "odd-document.json": odd,
        "format-too-recent.json": [general("VelmarSequenceGeneralObjectV3")],
        "climbing-uuid.json": [general(uuid="{../../victim}")],
        "climbing-link.json": [general(externalLinks=[climbing])] + chain[1:],
    }


def sequence_json():
    for name, document in sequences().items():
        write("sequence_json", name, json.dumps(document, indent=1))
    write("sequence_json", "invalid.json", "[{")
    write("sequence_json", "object.json", '{"type": "tab"}')


def seq_archive():
    document = json.dumps(sequences()["chain.json"])
    entries = [("sequence.json", document), ("media/", ""), ("media/a.png", png()), ("scripts/run.py", "print(1)\n")]
    write("seq_archive", "stored.seq", zipped(entries))
    write("seq_archive", "deflated.seq", zipped(entries, zipfile.ZIP_DEFLATED))
    write("seq_archive", "climbing-entries.seq", zipped([("sequence.json", document), ("../evil.txt", "x"),
                                                          ("/absolute.txt", "y"), ("media/../../z.txt", "z"),
                                                          ("media/ok.txt", "ok")]))
    write("seq_archive", "no-definition.seq", zipped([("media/a.png", "x")]))
    write("seq_archive", "invalid-definition.seq", zipped([("sequence.json", "[{")]))
    write("seq_archive", "crafted-uuid.seq", zipped([("sequence.json", json.dumps(sequences()["climbing-uuid.json"])),
                                                     ("keep.txt", "overwritten")]))
    write("seq_archive", "empty.seq", zipped([]))
    write("seq_archive", "not-a-zip.seq", "not a zip archive at all")


def elements_json():
    with open(os.path.join(ROOT, "applications/station/resources/default/elements.json"), "rb") as f:
        write("elements_json", "default.json", f.read())
    with open(os.path.join(ROOT, "libraries/utilities/tests/default_files/complete/elements.json"), "rb") as f:
        write("elements_json", "complete.json", f.read())
    root = "{7a89fc8e-6b12-42ca-8da3-1afdec0011e1}"
    root_plugin = "{97186712-18e4-473b-83d5-e5ec093d4fb1}"
    end_plugin = "{2f47fd92-9ad7-4df2-94ef-97bb5ed40c8e}"
    tool, device, driver, end = ("{5e0c7a21-3b94-4d1f-8a6e-2c9d0f4b7b0%d}" % i for i in range(1, 5))
    plugins = ["{5e0c7a21-3b94-4d1f-8a6e-2c9d0f4b7a0%d}" % i for i in (3, 2, 1)]

    def element(obj, plg, name, links=(), **extra):
        entry = {"objId": obj, "plgId": plg, "name": name, "reference": "", "links": [{"objId": l} for l in links],
                 "parameters": [], "channels": []}
        entry.update(extra)
        return obj, entry

    chain = dict([
        element(root, root_plugin, "Workplace", [tool]),
        element(tool, plugins[0], "Screwdriver", [device], reference="FZ 1",
                parameters=[{"id": "serialNumber", "value": "42", "visibility": "public"}]),
        element(device, plugins[1], "Press", [driver],
                channels=[{"id": "1", "name": "IN1", "value": [{"id": "direction", "value": "in"}]}]),
        element(driver, plugins[2], "Driver", [end], parameters=[{"id": "address", "value": "127.0.0.1"}]),
        element(end, end_plugin, ""),
    ])
    chain[tool]["links"][0]["channels"] = [{"id": "1", "value": "IN1"}]
    write("elements_json", "chain.json", json.dumps({"elements": chain}, indent=1))
    write("elements_json", "root-only.json", json.dumps({"elements": dict([element(root, root_plugin, "Workplace")])}))
    write("elements_json", "broken-link.json",
          json.dumps({"elements": dict([element(root, root_plugin, "Workplace", [tool])])}))
    write("elements_json", "not-an-object.json", '{"elements": "old"}')


def configuration_files():
    with open(os.path.join(ROOT, "applications/station/resources/default/config_system.json"), "rb") as f:
        write("configuration_files", "default-system.json", b"\x00" + f.read())
    system = {
        "general": {"workplace_name": "ST1", "production_line_name": "L2", "inactivity_timeout": 12,
                    "sound_volume": 150, "lastModification": "2024-03-05T10:00:00"},
        "regionalSettings": {"torque_unit": "lbf.ft", "region": "Europe", "city": "Berlin", "hourFormat": "12 h",
                             "dateFormat": "YYYY-MM-DD", "language": "fr_FR", "keyboard_input": "fr"},
        "validators": {"serialNumber": "^A\\d+$"},
        "comments": {"skip_comments": ["a", 3, "b"], "rework_comments": ["c"]},
        "sequencer": {"sequenceAutoLaunch": True, "sequenceIoRelations": [{"code": "1", "sequence": "S1"}]},
        "sync": {"interval_ms": 30000, "excluded_patterns": ["*.tmp"]},
        "system": {"utcOffset": 59.5},
        "users": [{"name": "admin", "group": "Administrators"}],
        "directories": {"folders": [{"alias": "internal"}, {"alias": "samba", "address": "//server/share"}]},
    }
    write("configuration_files", "system.json", b"\x00" + json.dumps(system, indent=1).encode())
    write("configuration_files", "wrong-types.json", b"\x00" + json.dumps(
        {"general": {"inactivity_timeout": "x"}, "regionalSettings": [], "sync": {"interval_ms": 5}}).encode())
    write("configuration_files", "key-hex.ini", b"\x01[configuration]\npasswordScramblerKey=0x3a9f61c40de2b857\n")
    write("configuration_files", "key-decimal.ini", b"\x01[configuration]\npasswordScramblerKey=12345\n")
    write("configuration_files", "key-bad.ini", b"\x01[configuration]\npasswordScramblerKey=not a number\n")


def configuration_update():
    update = json.dumps({"general": {"workplace_name": "ST9"}, "comments": {"rework_comments": ["X"]}})
    elements = json.dumps({"elements": "new"})
    write("configuration_update", "elements.cfg", zipped([("elements.json", elements)]))
    write("configuration_update", "update.cfg", zipped([("config_update.json", update)], zipfile.ZIP_DEFLATED))
    write("configuration_update", "both.cfg", zipped([("elements.json", elements), ("config_update.json", update)]))
    write("configuration_update", "bad-entries.cfg", zipped([("../elements.json", elements),
                                                             ("/tmp/config_update.json", update),
                                                             ("sub/elements.json", elements),
                                                             ("other.txt", "x"), ("config_update.json", "[{")]))
    write("configuration_update", "not-an-object.cfg", zipped([("config_update.json", "[1, 2]")]))
    write("configuration_update", "not-a-zip.cfg", "not a zip archive")


if __name__ == "__main__":
    sequence_json()
    seq_archive()
    elements_json()
    configuration_files()
    configuration_update()
