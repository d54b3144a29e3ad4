"""Hostile and odd archives for the script and backup tests, made by Python's own zipfile.

    script_fixtures.py <kind> <archive>
"""

import sys
import zipfile

SCRIPT = b"print('[INFO]: upper-case entry ran')\n"

FIXTURES = {
    # A script archive that lacks its script.
    "no-script": [("readme.txt", b"no script here\n")],
    # The script under an upper-case entry name.
    "upper-case-entry": [("SCRIPT.PY", SCRIPT)],
    # A backup whose entries try to leave the folder they are restored into.
    "escaping-backup": [
        ("config_system.json", b'{"restored": true}\n'),
        ("../evil.json", b'{"evil": true}\n'),
        ("sub/../../evil-too.json", b'{"evil": true}\n'),
    ],
    # A backup whose names start with ':', which Qt reads as paths of its resources.
    "colon-backup": [
        ("config_system.json", b'{"restored": true}\n'),
        (":top.json", b'{"top": true}\n'),
        ("sub/:inner.json", b'{"inner": true}\n'),
        (":folder/x.json", b'{"x": true}\n'),
    ],
    # A backup holding a symbolic link out of its folder, and a file below that link.
    "linking-backup": [
        ("config_system.json", b'{"restored": true}\n'),
        ("link", b"../../outside", 0o120777),
        ("link/evil.json", b'{"evil": true}\n'),
    ],
}


def make(kind, path):
    with zipfile.ZipFile(path, "w") as archive:
        for name, content, *mode in FIXTURES[kind]:
            entry = zipfile.ZipInfo(name, date_time=(2020, 1, 2, 3, 4, 6))
            if mode:
                entry.create_system = 3  # Unix, so that the mode below is read
                entry.external_attr = mode[0] << 16
            archive.writestr(entry, content)


if __name__ == "__main__":
    make(sys.argv[1], sys.argv[2])
