"""A UDP peer on 127.0.0.1 that the tests drive through its standard input.

It binds a socket on a port the system chooses (or the one given as its
first argument), prints "port <n>", then follows one command per line:

    send <port> <hex>   sends the bytes to 127.0.0.1:<port>, prints "sent <n>"
    recv                waits for the next datagram, prints "got <hex> <sender port>"
                        (or "timeout" after 20 s)

and ends when its standard input closes.
"""
import socket
import sys

sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sock.bind(("127.0.0.1", int(sys.argv[1]) if len(sys.argv) > 1 else 0))
sock.settimeout(20)
print("port", sock.getsockname()[1], flush=True)

for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    if words[0] == "send":
        payload = bytes.fromhex(words[2]) if len(words) > 2 else b""
        print("sent", sock.sendto(payload, ("127.0.0.1", int(words[1]))), flush=True)
    elif words[0] == "recv":
        try:
            data, sender = sock.recvfrom(65535)
            print("got", data.hex() or "-", sender[1], flush=True)
        except socket.timeout:
            print("timeout", flush=True)
