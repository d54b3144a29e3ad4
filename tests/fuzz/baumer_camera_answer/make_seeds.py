#!/usr/bin/env python3
# Writes corpus/ from the answers of the Baumer camera tool's tests: one seed
# per answer, each ended by the carriage return the sensor sends, and a few
# seeds of several answers.
import os

here = os.path.dirname(os.path.abspath(__file__))
corpus = os.path.join(here, "corpus")
os.makedirs(corpus, exist_ok=True)

lines = [
    b"RS00850003", b"RS0085000A", b"RD0002P5", b"RD00G1P1", b"RD000312F", b"RD", b"RS", b"RD0001P",
    b"RD0010 7 P", b"RD0002F9999", b"RD000aP123456789", b"RD0004ABCD", b"RD-001P1", b"RD0000", b"RD00",
    b"RS0029000A", b"RS0089FFFFxyz", b"RS12340003", b"RS008500", b"RD00850003", b"RS0085XYZW", b"RS0085-001",
    b"RDFFFFP1", b"RD7FFFFFFFP", b"",
]
for i, line in enumerate(lines):
    with open(os.path.join(corpus, "answer-%02d" % i), "wb") as f:
        f.write(line + b"\r")
with open(os.path.join(corpus, "several-answers"), "wb") as f:
    f.write(b"RS00850003\rRD0002P5\rRD000312F\r")
