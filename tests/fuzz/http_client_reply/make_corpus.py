#!/usr/bin/env python3
"""Writes corpus/ of http_client_reply: the replies the client's tests and
the station's peers give, as the target reads them (see its source)."""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from corpus_seeds import chunk, write_corpus  # noqa: E402


STATUS = {0: 0, 200: 1, 201: 4, 204: 5, 301: 6, 304: 7, 400: 8, 401: 9, 404: 10, 413: 11, 500: 12, 503: 13}
TYPE = {"json": 0, "json-utf8": 1, "text": 2, "octet": 3, "pdf": 4, "zip": 5, "sqlite": 6, "html": 7, "none": 8}


def reply(status, kind, body=b"", headers=(), custom_type=None):
    out = bytes([STATUS[status]])
    if custom_type is not None:
        out += bytes([9]) + chunk(custom_type)
    else:
        out += bytes([TYPE[kind]])
    out += bytes([len(headers)])
    for name, value in headers:
        out += chunk(name) + chunk(value)
    return out + struct.pack(">H", len(body)) + body


STATUS_JSON = b'{"status":"ok","workstationName":"Station 7","sequenceStatus":0,"stepIndex":3}'
LIST_JSON = b'{"sequencesList":["SEQ1_1_Name_V","SEQ1_2_Name_V"]}'
SEEDS = {
    # Plain requests (scene % 3 == 0; bits 2-3: GET, POST, binary upload).
    "get-json": bytes([0]) + reply(200, "json", STATUS_JSON),
    "get-array": bytes([0]) + reply(200, "json-utf8", b'[1,"two",{"three":3}]'),
    "get-scalar": bytes([0]) + reply(200, "json", b"42"),
    "get-duplicate-member": bytes([0]) + reply(200, "json", b'{"a":[1],"a":2}'),
    "get-file": bytes([0]) + reply(200, "octet", b"PK\x03\x04rest",
                                   [(b"Content-Disposition", b'attachment; filename="SEQ1_2_Name_V.seq"')]),
    "get-file-path-name": bytes([0]) + reply(200, "pdf", b"%PDF-1.4",
                                             [(b"Content-Disposition", b"attachment; filename=../../etc/passwd")]),
    "get-text": bytes([0]) + reply(200, "text", b"not json at all"),
    "get-no-type": bytes([0]) + reply(200, "none", b'{"a":1}'),
    "get-custom-type": bytes([0]) + reply(200, "json", b"x", custom_type=b"Application/Octet-Stream; q=1"),
    "get-redirect": bytes([0]) + reply(301, "html", b"<html/>", [(b"Location", b"http://elsewhere/")]),
    "get-not-found": bytes([0]) + reply(404, "json", b'{"errorCode":1}'),
    "get-server-error": bytes([0]) + reply(500, "text", b"boom"),
    "get-network-failure": bytes([0]) + reply(0, "none"),
    "post-created": bytes([4]) + reply(201, "json", b'{"status":true}'),
    "post-no-content": bytes([4]) + reply(204, "none"),
    "upload-accepted": bytes([8]) + reply(200, "json", b'{"status":true,"fileName":"SEQ1_2_Name_V.seq"}'),
    "upload-too-large": bytes([8]) + reply(413, "json", b'{"errorCode":3}'),
    # Commands forwarded to another station (scene % 3 == 1; bits 2-4 the command).
    "forward-status": bytes([1]) + reply(200, "json", STATUS_JSON),
    "forward-list": bytes([1 | 1 << 2]) + reply(200, "json", LIST_JSON),
    "forward-upload": bytes([1 | 3 << 2]) + reply(200, "json", b'{"status":true}'),
    "forward-file": bytes([1 | 5 << 2]) + reply(200, "octet", b"PK\x03\x04",
                                                [(b"Content-Disposition", b'attachment; filename="S.seq"')]),
    "forward-refused": bytes([1 | 6 << 2]) + reply(400, "json", b'{"errorCode":4}'),
    "forward-silent": bytes([1]) + reply(0, "none"),
    # The positioning controller taking point pages (scene % 3 == 2; higher bits the points).
    "points-one-page": bytes([2]) + reply(200, "text", b"OK"),
    "points-two-pages": bytes([2 | 16 << 2]) + reply(200, "text", b"OK") + reply(200, "text", b"OK"),
    "points-refused-page": bytes([2 | 16 << 2]) + reply(200, "text", b"OK") + reply(500, "text", b"busy"),
    "points-odd-status": bytes([2]) + reply(204, "none"),
}


def main():
    write_corpus(__file__, SEEDS)


if __name__ == "__main__":
    main()
