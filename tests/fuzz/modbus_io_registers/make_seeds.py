#!/usr/bin/env python3
# Writes corpus/ from the registers and replies of the Moxa and Tessaro
# devices' tests: the selector byte, then each register as type 0 and its
# two bytes (fuzz_modbus_io_registers.cpp says how the input reads).
import os

here = os.path.dirname(os.path.abspath(__file__))
corpus = os.path.join(here, "corpus")
os.makedirs(corpus, exist_ok=True)


def registers(words):
    return bytes(b for word in words for b in (0, word >> 8, word & 0xFF))


def chunk(data):
    return bytes([len(data)]) + data


name = b"ioLogik E1212".ljust(20, b"\0")
identification = bytes([0x11, 0, 0, 0, 0, 0, 0x04, 0xD2, 0x12, 0x34, 0x05, 0x23])
seeds = {
    "moxa-model-name": b"\0" + registers([(name[i] << 8) | name[i + 1] for i in range(0, 20, 2)]),
    "moxa-firmware": b"\1" + registers([0x0302, 0x0114, 0x0321, 0x2200]),
    "moxa-firmware-short": b"\1" + registers([0x0302, 0x0114]),
    "moxa-mac-address": b"\2" + registers([0x0090, 0xE80A, 0x1B2C]),
    "moxa-mac-address-text": b"\2\6" + chunk(b"abc") + registers([0xE80A, 0x1B2C]),
    "tessaro-identification": b"\3" + chunk(identification) + chunk(b"192.168.1.20") + b"\1\x1f\x90",
    "tessaro-identification-short": b"\3" + chunk(identification[:5]) + b"\0\0",
    "tessaro-port-text": b"\3" + chunk(identification) + b"\0\2" + chunk(b"8080"),
    "reply-values": b"\4\1\0" + registers([1, 2, 3]),
    "reply-refused-write": b"\4\0\1",
    "reply-text-values": b"\4\3\2" + chunk(b"one"),
}
for file_name, data in seeds.items():
    with open(os.path.join(corpus, file_name), "wb") as seed:
        seed.write(data)
