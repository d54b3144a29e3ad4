#!/usr/bin/env python3
"""Writes corpus/ of tls_material. No seed holds a key: the ones that reach a
whole container edit the one the target makes at start-up (scene bit 0),
the others are containers and CA files without keys, made here with the
openssl command, and broken ones."""
import os
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from corpus_seeds import chunk, write_corpus  # noqa: E402


def edits(pairs):
    return bytes([len(pairs)]) + b"".join(struct.pack(">HB", offset, xor) for offset, xor in pairs)


def certificate_only(folder):
    """A self-signed certificate (PEM) and a container holding only it (no key)."""
    key = os.path.join(folder, "key.pem")
    cert = os.path.join(folder, "cert.pem")
    p12 = os.path.join(folder, "nokey.p12")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                    "-keyout", key, "-out", cert, "-days", "365", "-subj", "/CN=seed-ca"],
                   check=True, capture_output=True)
    subprocess.run(["openssl", "pkcs12", "-export", "-nokeys", "-in", cert, "-out", p12, "-passout", "pass:fuzz"],
                   check=True, capture_output=True)
    with open(cert, "rb") as c, open(p12, "rb") as p:
        return c.read(), p.read()


def main():
    with tempfile.TemporaryDirectory() as folder:
        pem, nokey = certificate_only(folder)
    write_corpus(__file__, {
        # The made container and CA file as they are, with the right and a wrong password.
        "made-material": bytes([0x03]) + chunk(b"fuzz") + edits([]),
        "made-wrong-password": bytes([0x03]) + chunk(b"fuzz2") + edits([]),
        "made-empty-password": bytes([0x07]) + chunk(b"") + edits([]),
        "made-container-flipped": bytes([0x03]) + chunk(b"fuzz") + edits([(40, 0x01), (300, 0x80)]),
        "made-ca-broken": bytes([0x03 | 0x08]) + chunk(b"fuzz") + edits([]) + b"\x00\x20\x41" * 4,
        "made-service": bytes([0x03 | 0x0c]) + chunk(b"fuzz") + edits([]),
        # Containers of the seeds' own, without keys, and a CA file given whole.
        "certificate-only-container": bytes([0x00]) + chunk(b"fuzz") + struct.pack(">H", len(nokey)) + nokey + pem,
        "truncated-container": bytes([0x04]) + chunk(b"fuzz") + struct.pack(">H", 60) + nokey[:60] + pem[:100],
        "not-a-container": bytes([0x00]) + chunk(b"x") + struct.pack(">H", 5) + b"hello"
            + b"-----BEGIN CERTIFICATE-----\n",
        "two-ca-certificates": bytes([0x08]) + chunk(b"") + struct.pack(">H", 0) + pem + pem,
    })


if __name__ == "__main__":
    main()
