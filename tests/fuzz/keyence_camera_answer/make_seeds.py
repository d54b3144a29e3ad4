#!/usr/bin/env python3
# Writes corpus/ from the reply lines of the Keyence camera tool's tests: one
# seed per line, each ended by the carriage return the sensor sends, and a
# few seeds of several lines.
import os

here = os.path.dirname(os.path.abspath(__file__))
corpus = os.path.join(here, "corpus")
os.makedirs(corpus, exist_ok=True)

lines = [
    b"RT,5,OK,01,OK,0950,02,NG,0321", b"RT,0,OK", b"ER,PW,22", b"ER,PR,22", b"RT,6,OK,01,--,0100", b"RT,40,OK",
    b"RT,1,OK", b"RT,00012,OK", b"RT,13,ok", b"RT,20,OK,LOGC,00010,001,01OK,02xx", b"RT,22,NG,01,NG,0100",
    b"ER,T2,03", b"ER,T2,99", b"RT,x,OK", b"RT,x1,OK", b"RT,7,OK,LOGC,00123,004,03xOKx,9,05NG",
    b"RT,7,OK,LOGC,abcde,xyz", b"RT,7,OK,LOGC,-0012,004", b"RT,1,OK,LOGC,00001,001,02NGOK",
    b"RT,1,OK,LOGC,00001,001,02xx", b"RT,3,OK,01,OK", b"RT,3,OK,01,OK,0950,02", b"RT,,", b"ER,", b"ER", b"",
]
for i, line in enumerate(lines):
    with open(os.path.join(corpus, "line-%02d" % i), "wb") as f:
        f.write(line + b"\r")
with open(os.path.join(corpus, "several-lines"), "wb") as f:
    f.write(b"RT,1,OK\rRT,2,OK\r  RT,5,OK,01,OK,0950,02,NG,0321\r\nER,T2,03\r")
