#!/usr/bin/env python3
"""Writes corpus/ of api_server_http_request: the requests the HTTP API's
tests send (raw sockets and curl), each as its bytes on the wire."""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def request(method, target, headers=b"", body=b"", length=True):
    head = method + b" " + target + b" HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n" + headers
    if length and (body or method == b"POST"):
        head += b"Content-Length: " + str(len(body)).encode() + b"\r\n"
    return head + b"\r\n" + body


def json_post(command, value):
    return request(b"POST", b"/" + command, b"Content-Type: application/json\r\n",
                   json.dumps(value, separators=(",", ":")).encode())


def octet(command, name, data):
    return request(b"POST", b"/" + command,
                   b"Content-Type: application/octet-stream\r\nContent-Disposition: attachment; filename=\""
                   + name + b"\"\r\n", data)


SEEDS = {
    "status": request(b"GET", b"/getStatus"),
    "sequence-status": request(b"GET", b"/getSequenceStatus"),
    "sequences-list": request(b"GET", b"/getSequencesList", b"User-Agent: curl/7.88.1\r\nAccept: */*\r\n"),
    "sequence-download": request(b"GET", b"/getSequencefile?sequenceName=SEQ1_2_Name_V"),
    "sequence-download-case": request(b"GET", b"/getSequencefile?sequenceName=seq1_2_name_v"),
    "sequence-download-climbing": request(b"GET", b"/getSequencefile?sequenceName=..%2F..%2Fetc%2Fpasswd"),
    "sequence-download-wildcard": request(b"GET", b"/getSequencefile?sequenceName=*"),
    "upload-octet": octet(b"uploadSequence", b"s.seq", b"new bytes"),
    "upload-octet-blanks": octet(b"uploadSequence", b"a b;c.seq", b"x"),
    "upload-octet-climbing": octet(b"uploadSequence", b"../x.seq", b"x"),
    "upload-octet-bare-name": request(b"POST", b"/uploadSequence",
                                      b"Content-Type: application/octet-stream\r\n"
                                      b"content-disposition: attachment; filename=abc.seq; size=3\r\n", b"bytes"),
    "upload-json": json_post(b"uploadSequence", {"fileName": "j.seq", "file": "PK\u0003\u0004 sequence"}),
    "upload-json-no-data": json_post(b"uploadSequence", {"fileName": "d.seq"}),
    "upload-json-line-break": json_post(b"uploadSequence", {"fileName": "a\r\nX: y.seq", "file": "x"}),
    "delete": json_post(b"deleteSequence", {"sequenceName": "SEQ1_2_Name_V"}),
    "delete-path": json_post(b"deleteSequence", {"sequenceName": "sequences/SEQ1_2_Name_V"}),
    "start": json_post(b"startSequence", {"sequenceName": "SEQ1_2_Name_V"}),
    "start-unknown": json_post(b"startSequence", {"sequenceName": "NOPE_1_x_V"}),
    "elements": request(b"GET", b"/getElements"),
    "elements-upload": octet(b"uploadElements", b"e.cfg", b"{\"elements\":[]}"),
    "elements-upload-json": json_post(b"uploadElements", {"fileName": "j.cfg", "file": "{}"}),
    "elements-upload-climbing": octet(b"uploadElements", b"../../e.cfg", b"x"),
    "check-status": request(b"GET", b"/checkStatus?sequenceId=SEQ1&serialNumber=SN1"),
    "check-status-label": request(b"GET", b"/checkStatus?sequenceId=SEQ1&serialNumber=SN1&label=door"),
    "check-status-encoded-star": request(b"GET", b"/checkStatus?sequenceId=SEQ1&serialNumber=%2A"),
    "check-status-no-serial": request(b"GET", b"/checkStatus?sequenceId=SEQ1"),
    "result-file": request(b"GET", b"/getResultfile?sequenceId=SEQ1&serialNumber=SN1"),
    "result-file-failed": request(b"GET", b"/getResultfile?sequenceId=SEQ1&serialNumber=SN3&label=door"),
    "result-file-encoded-slash": request(b"GET", b"/getResultfile?sequenceId=SEQ1&serialNumber=..%2FSN1"),
    "json-nested": request(b"POST", b"/startSequence", b"",
                           b"{\"a\":[1,{\"b\":false}],\"sequenceName\":\"SEQ2_1_Door_T\"}"),
    "json-charset": request(b"POST", b"/startSequence", b"Content-Type: application/json; charset=utf-8\r\n",
                            "{\"sequenceName\":\"\u00e9\"}".encode()),
    "text-plain": request(b"POST", b"/startSequence", b"Content-Type: text/plain\r\n", b"hello"),
    "invalid-json": request(b"POST", b"/startSequence", b"Content-Type: application/json\r\n", b"{\"name\":"),
    "absolute-target": request(b"GET", b"http://h:1/getStatus?x=1"),
    "percent-path": request(b"GET", b"/get%53tatus?x=a%20b+c"),
    "over-limit": request(b"POST", b"/uploadSequence", b"Content-Length: 99999999999999999999999\r\n", b"",
                          length=False),
}


def main():
    folder = os.path.join(HERE, "corpus")
    os.makedirs(folder, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
