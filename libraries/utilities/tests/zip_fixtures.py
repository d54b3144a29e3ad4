"""Zip archives for tst_zip_archive, made and checked by Python's own zipfile.

    zip_fixtures.py make <kind> <archive>   writes the fixture <kind>
    zip_fixtures.py inspect <archive>       prints what zipfile reads, as JSON
"""

import base64
import json
import struct
import sys
import zipfile

README = "".join("line %d of the readme\n" % n for n in range(1, 201)).encode()
VALUES = bytes(range(256)) * 20
STORED = b"hello stored world"
KIB = 1024
MIB = 1024 * KIB

FIXTURES = {
    "deflated": [
        ("readme.txt", README, zipfile.ZIP_DEFLATED),
        ("data/values.bin", VALUES, zipfile.ZIP_DEFLATED),
        ("Pièce/über.txt", "grüße".encode(), zipfile.ZIP_DEFLATED),
    ],
    "hostile": [
        ("../evil.txt", b"evil", zipfile.ZIP_STORED),
        ("/abs.txt", b"absolute", zipfile.ZIP_STORED),
        ("ok/a.txt", b"fine", zipfile.ZIP_STORED),
        ("dir/", b"", zipfile.ZIP_STORED),
        ("ok/../../evil-too.txt", b"evil", zipfile.ZIP_STORED),
    ],
    "through-link": [
        ("link/escape.txt", b"escaped", zipfile.ZIP_STORED),
        ("link/made/below.txt", b"escaped", zipfile.ZIP_STORED),
        ("file-link", b"escaped", zipfile.ZIP_STORED),
        ("kept.txt", b"kept", zipfile.ZIP_STORED),
    ],
    "directories": [
        ("a/", b"", zipfile.ZIP_STORED),
        ("a/b/", b"", zipfile.ZIP_STORED),
    ],
    "stored": [
        ("data.txt", STORED, zipfile.ZIP_STORED),
    ],
    "other-methods": [
        ("readme.txt", README, zipfile.ZIP_DEFLATED),
        ("bzip2.txt", README, zipfile.ZIP_BZIP2),
        ("lzma.txt", README, zipfile.ZIP_LZMA),
    ],
    "oversized": [
        ("big.bin", bytes(64 * 1024 * 1024 + 1), zipfile.ZIP_DEFLATED),
        ("data.txt", STORED, zipfile.ZIP_STORED),
    ],
    # Two mebibytes of zeros deflate into about two kilobytes.
    "bomb": [
        ("first.txt", STORED, zipfile.ZIP_STORED),
        ("media/deep/zeros.bin", bytes(2 * MIB), zipfile.ZIP_DEFLATED),
        ("last.txt", STORED, zipfile.ZIP_STORED),
    ],
    "three-zeros": [
        ("one/zeros.bin", bytes(600 * KIB), zipfile.ZIP_DEFLATED),
        ("two/zeros.bin", bytes(600 * KIB), zipfile.ZIP_DEFLATED),
        ("three/zeros.bin", bytes(600 * KIB), zipfile.ZIP_DEFLATED),
    ],
}

# Fixtures made from another one whose headers, local and central, claim
# other uncompressed sizes for some entries: {kind: (source kind, {entry name: claimed size})}.
LYING = {
    "lying-bomb": ("bomb", {"media/deep/zeros.bin": 1000}),
    "lying-three-zeros": ("three-zeros", {"one/zeros.bin": 10, "two/zeros.bin": 10, "three/zeros.bin": 10}),
}


def claim_sizes(path, claims):
    """Rewrites the uncompressed size fields of the entries named in claims."""
    data = bytearray(open(path, "rb").read())
    # (signature, offset of the name length, offset of the name, offset of the uncompressed size)
    for signature, length_at, name_at, size_at in ((b"PK\x03\x04", 26, 30, 22), (b"PK\x01\x02", 28, 46, 24)):
        at = data.find(signature)
        while at >= 0:
            length = struct.unpack_from("<H", data, at + length_at)[0]
            name = bytes(data[at + name_at:at + name_at + length]).decode()
            if name in claims:
                struct.pack_into("<I", data, at + size_at, claims[name])
            at = data.find(signature, at + 4)
    open(path, "wb").write(data)


def make(kind, path):
    if kind in LYING:
        source, claims = LYING[kind]
        make(source, path)
        claim_sizes(path, claims)
        return
    with zipfile.ZipFile(path, "w") as archive:
        for name, content, method in FIXTURES[kind]:
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 2, 3, 4, 6))
            info.compress_type = method
            if name.endswith("/"):
                info.external_attr = (0o40755 << 16) | 0x10
            archive.writestr(info, content)


def inspect(path):
    with zipfile.ZipFile(path) as archive:
        entries = []
        for info in archive.infolist():
            entries.append({
                "name": info.filename,
                "compress_type": info.compress_type,
                "header_offset": info.header_offset,
                "date_time": list(info.date_time),
                "file_size": info.file_size,
                "is_dir": info.is_dir(),
                "create_system": info.create_system,
                "external_attr": info.external_attr,
                "flag_bits": info.flag_bits,
                "content": base64.b64encode(archive.read(info)).decode(),
            })
        print(json.dumps({"testzip": archive.testzip(), "entries": entries}))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3])
    else:
        inspect(sys.argv[2])
