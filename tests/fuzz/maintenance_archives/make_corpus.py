#!/usr/bin/env python3
"""Writes corpus/ of maintenance_archives: configuration packages as the
storage maintenance writes them (a descriptor, the configuration files, an
extra folder), and the broken and hostile ones the restore must refuse."""
import hashlib
import json
import os
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from corpus_seeds import write_corpus  # noqa: E402
from file_corpora import zipped  # noqa: E402

CONFIG = json.dumps({"workplaceName": "Station 7", "serialNumber": "SN-7"}).encode()
ELEMENTS = b'{"elements":[]}'


def package(entries, compression=zipfile.ZIP_DEFLATED):
    return zipped(entries, compression)


def descriptor(files):
    return json.dumps({"formatVersion": 1, "createdAt": "2026-12-30T10:00:00",
                       "source": {"appVersion": "2.4.1", "serialNumber": "SN-7", "hostname": "station-7"},
                       "integrity": {"algorithm": "SHA-256",
                                     "files": {name: hashlib.sha256(data).hexdigest() for name, data in files}}},
                      indent=4).encode()


FILES = [("config_system.json", CONFIG), ("elements.json", ELEMENTS), ("sequences/SEQ1_1_Name_V.seq", b"PK")]
SEEDS = {
    "package": package([("backup_info.json", descriptor(FILES))] + FILES),
    "package-stored": package([("backup_info.json", descriptor(FILES))] + FILES, zipfile.ZIP_STORED),
    "no-descriptor": package(FILES),
    "descriptor-digest-wrong": package([("backup_info.json", descriptor([("elements.json", b"other")]))] + FILES),
    "replaces-database": package([("results.db", b"replaced"), ("config_system.json", CONFIG)]),
    "leaves-through-name": package([("../outside.json", b"{}"), ("/etc/x.json", b"{}"), ("config_system.json", CONFIG)]),
    "nested-folders": package([("media/logos/a.png", b"\x89PNG"), ("config_system.json", CONFIG)]),
    "not-a-zip": b"config_system.json\n{}",
}


def main():
    write_corpus(__file__, SEEDS)


if __name__ == "__main__":
    main()
