#!/usr/bin/env python3
# Writes corpus/ from the lines of the raw TCP driver's tests: each seed is a
# series of steps (op byte, [repeat byte], chunk count, chunks), as
# fuzz_tcp_driver_frame.cpp reads them.
import os

here = os.path.dirname(os.path.abspath(__file__))
corpus = os.path.join(here, "corpus")
os.makedirs(corpus, exist_ok=True)

SEND, LISTEN, STOP, KEEP_ALIVE, NOTHING, FLOOD = range(6)


def chunks(*parts):
    out = bytes([len(parts)])
    for part in parts:
        out += bytes([len(part)]) + part
    return out


seeds = {
    "send-ok": bytes([SEND]) + chunks(b"OK\r\n"),
    "send-empty-line": bytes([SEND]) + chunks(b"ok\r"),
    "send-latin1": bytes([SEND]) + chunks(b"\xe9t\xe9\r"),
    "send-zero-byte": bytes([SEND]) + chunks(b"AB\0CD\r"),
    "send-blank": bytes([SEND]) + chunks(b"  \r\n "),
    "line-in-three-chunks": bytes([SEND]) + chunks(b"he", b"ll", b"o\r"),
    "two-lines-in-one-write": bytes([SEND]) + chunks(b"A1\rB2\r"),
    "tail-then-next": bytes([SEND]) + chunks(b"tail\rnext\r"),
    "listen-polls": bytes([LISTEN]) + chunks(b"E1\r", b"E2\rE3\r") + bytes([NOTHING]) + chunks(b"E4\r"),
    "listen-then-stop": bytes([LISTEN]) + chunks(b"R\r") + bytes([STOP]) + chunks(b"R\r"),
    "keep-alive-frame": bytes([KEEP_ALIVE]) + chunks(b"ok\r"),
    "unasked-line": bytes([NOTHING]) + chunks(b"hello\r"),
    "line-over-the-bound": bytes([FLOOD, 255]) + chunks(b"x" * 255, b"tail\rnext\r") + bytes([SEND]) + chunks(b"ok\r"),
    "no-carriage-return": bytes([SEND]) + chunks(b"no end in sight", b" still"),
    "camera-result": bytes([SEND]) + chunks(b"OK,1,0012.50,PASS\r"),
}
for name, data in seeds.items():
    with open(os.path.join(corpus, name), "wb") as f:
        f.write(data)
