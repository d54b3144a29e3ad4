#!/usr/bin/env python3
"""Writes corpus/ of info_server_http_stream: the framing cases of the HTTP
API's tests, each as a byte that says how the bytes are cut into segments
(0: one segment; n: segments of 1 to n bytes) followed by the bytes."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

GET = b"GET /getStatus?x=1&x=2&flag HTTP/1.1\r\nHost: station\r\n\r\n"
JSON = (b"POST /startSequence HTTP/1.1\r\nContent-Type: application/json\r\nContent-Length: 31\r\n\r\n"
        b"{\"sequenceName\":\"SEQ1_2_Name_V\"}")

SEEDS = {
    "status-byte-by-byte": (1, GET),
    "status-whole": (0, GET),
    "sequence-status-split": (7, b"GET /getSequenceStatus HTTP/1.1\r\nAccept: */*\r\n\r\n"),
    "start-byte-by-byte": (1, JSON),
    "start-split": (5, JSON),
    "two-requests": (0, b"GET /getStatus?n=1 HTTP/1.1\r\n\r\nGET /getStatus?n=2 HTTP/1.1\r\n\r\n"),
    "two-requests-split": (3, b"GET /getSequenceStatus HTTP/1.1\r\n\r\n" + JSON),
    "leading-crlf": (0, b"\r\nGET /getStatus HTTP/1.1\r\n\r\n"),
    "one-word-request-line": (0, b"GET\r\n\r\n"),
    "lower-case-method": (2, b"get /getStatus HTTP/1.1\r\n\r\n"),
    "put": (0, b"PUT /getStatus HTTP/1.1\r\n\r\n"),
    "header-case": (9, b"POST /startSequence HTTP/1.1\r\ncontent-length: 31\r\nCONTENT-TYPE: application/json"
                       b"\r\n\r\n{\"sequenceName\":\"SEQ1_2_Name_V\"}"),
    "repeated-header": (0, b"POST /startSequence HTTP/1.1\r\nContent-Type: text/plain\r\ncontent-type: "
                           b"application/json\r\nContent-Length: 2\r\n\r\n{}"),
    "length-not-a-number": (4, b"POST /startSequence HTTP/1.1\r\nContent-Length: abc\r\n"
                               b"Content-Type: application/json\r\n\r\nGET /getStatus?n=2 HTTP/1.1\r\n\r\n"),
    "negative-length": (0, b"POST /startSequence HTTP/1.1\r\nContent-Length: -5\r\n\r\n"
                           b"GET /getStatus?n=2 HTTP/1.1\r\n\r\n"),
    "length-past-64-bits": (0, b"POST /startSequence HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n"),
    "length-above-limit-body-follows": (16, b"POST /startSequence HTTP/1.1\r\nContent-Length: 300000000\r\n\r\n"
                                            + b"x" * 200),
    "body-shorter-than-length": (6, b"POST /startSequence HTTP/1.1\r\nContent-Length: 40\r\n\r\n{\"a\":1}"),
    "chunked": (0, b"POST /startSequence HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"
                   b"1f\r\n{\"sequenceName\":\"SEQ1_2_Name_V\"}\r\n0\r\n\r\n"),
    "nul-in-head": (0, b"GET /getStatus HTTP/1.1\r\nX-A: a\x00b\r\n\r\n"),
    "header-without-colon": (3, b"GET /getStatus HTTP/1.1\r\nno colon here\r\n: empty name\r\n\r\n"),
    "long-header": (64, b"GET /getStatus HTTP/1.1\r\nX-Filler: " + b"a" * 3000 + b"\r\n\r\n"),
    "start-while-running": (0, b"POST /startSequence HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}"),
    "utf8-target": (2, "GET /getStatus?n=\u00e9\u20ac HTTP/1.1\r\n\r\n".encode()),
}


def main():
    folder = os.path.join(HERE, "corpus")
    os.makedirs(folder, exist_ok=True)
    for name, (cut, data) in SEEDS.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(bytes([cut]) + data)


if __name__ == "__main__":
    main()
