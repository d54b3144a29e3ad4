#!/usr/bin/env python3
# Writes corpus/ from the frames of the Modbus driver's tests: each seed is a
# series of steps (op byte, its parameters, chunk count, chunks), as
# fuzz_modbus_tcp_reply.cpp reads them.
import os

here = os.path.dirname(os.path.abspath(__file__))
corpus = os.path.join(here, "corpus")
os.makedirs(corpus, exist_ok=True)


def h(text):
    return bytes.fromhex(text.replace(" ", ""))


def chunks(*parts):
    out = bytes([len(parts)])
    for part in parts:
        out += bytes([len(part)]) + part
    return out


def cut(frame, *at):
    edges = [0, *at, len(frame)]
    return [frame[a:b] for a, b in zip(edges, edges[1:])]


READ = bytes([2, 0x10, 2])  # holding registers 16 and 17
REPLY = h("AABB00000007000304002A0100")
seeds = {
    "read-holding": READ + chunks(REPLY),
    "read-in-three-chunks-header": READ + chunks(*cut(REPLY, 2, 5)),
    "read-in-three-chunks-function": READ + chunks(*cut(REPLY, 6, 8)),
    "read-in-three-chunks-data": READ + chunks(*cut(REPLY, 9, 11)),
    "two-replies-in-one-write": READ + chunks(REPLY + h("AABB0000000700030400630063")),
    "exception": READ + chunks(h("AABB00000003008302")),
    "exception-other-transaction": READ + chunks(h("000100000003008302")),
    "other-function": READ + chunks(h("AABB00000007000404002A0100")),
    "length-field-lies": READ + chunks(h("AABB000000FF000304002A0100")),
    "length-below-a-frame": READ + chunks(h("AABB00000001000304002A0100")),
    "another-protocol": READ + chunks(h("AABB00010007000304002A0100")),
    "byte-count-lies": READ + chunks(h("AABB000000070003FF002A0100")),
    "other-transaction": READ + chunks(h("000100000007000304002A0100")),
    "truncated-then-next-read": READ + chunks(h("AABB000000")) + READ + chunks(h("AABB0000000700030400070008")),
    "garbage-flood": READ + chunks(h("AABB0000FFFF00") + bytes(248), bytes(255), bytes(255))
    + READ + chunks(REPLY),
    "stale-bytes-unasked": bytes([9]) + chunks(h("AABB0000000700030400630063")) + READ + chunks(REPLY),
    "read-coils": bytes([0, 7, 9]) + chunks(h("AABB00000005000102FF01")),
    "read-coils-one-byte": bytes([0, 7, 3]) + chunks(h("AABB00000004000101FF")),
    "read-discrete-inputs": bytes([1, 0, 8]) + chunks(h("AABB00000004000201A5")),
    "read-input-registers": bytes([3, 0, 1]) + chunks(h("AABB0000000500040200 07")),
    "read-200-bytes": bytes([2, 0, 100]) + chunks(*cut(h("AABB000000CB0003C8") + bytes([1]) * 200, 100, 200)),
    "write-coil-on": bytes([4, 3, 1]) + chunks(h("AABB0000000600050003FF00")),
    "write-coil-off-echo-differs": bytes([4, 3, 0]) + chunks(h("AABB0000000600050003FF00")),
    "write-register": bytes([5, 9, 0, 77]) + chunks(h("AABB0000000600060009004D")),
    "write-register-short-echo": bytes([5, 9, 0, 77]) + chunks(h("AABB000000020006")),
    "write-registers": bytes([7, 5, 2, 1, 2, 3]) + chunks(h("AABB00000006001000050003")),
    "write-coils": bytes([6, 0, 9, 1, 0, 1, 1, 0, 1, 0, 1, 1, 1]) + chunks(h("AABB00000006000F0000000A")),
    "write-coils-exception": bytes([6, 0, 9, 1, 0, 1, 1, 0, 1, 0, 1, 1, 1]) + chunks(h("AABB00000003008F02")),
    "device-information": bytes([8]) + chunks(h("AABB0000000500110201FF")),
    "device-information-empty": bytes([8]) + chunks(h("AABB00000003001100")),
    "device-information-split": bytes([8]) + chunks(*cut(h("AABB00000008001105 0102030405"), 1, 7)),
    "other-unit": READ + chunks(h("AABB000000070103040 02A0100")),
}
for name, data in seeds.items():
    with open(os.path.join(corpus, name), "wb") as f:
        f.write(data)
