"""What the make_corpus.py scripts of the targets share: a chunk as the
targets' InputReader reads it, and the writing of a target's corpus/.

    import os, sys
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
    from corpus_seeds import chunk, write_corpus

variant() and variant_map() write values as variant_fuzz.h's VariantReader
reads them, for the targets of the replies elements give on the bus.
"""
import os
import struct


def chunk(data):
    """A length byte, then the bytes (at most 255)."""
    if len(data) > 255:
        raise ValueError("a chunk holds at most 255 bytes")
    return bytes([len(data)]) + data


def write_corpus(script, seeds):
    """Writes each seed (name → bytes) into the corpus/ folder beside \a script."""
    folder = os.path.join(os.path.dirname(os.path.abspath(script)), "corpus")
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as seed:
            seed.write(data)


def variant(v, keys):
    """A value as VariantReader::value() reads it; map keys of \a keys by their index."""
    if v is None:
        return bytes([0])
    if isinstance(v, bool):
        return bytes([1, int(v)])
    if isinstance(v, int):
        return bytes([2]) + struct.pack(">i", v)
    if isinstance(v, float):
        return bytes([5]) + struct.pack(">d", v)
    if isinstance(v, str):
        return bytes([6]) + chunk(v.encode())
    if isinstance(v, bytes):
        return bytes([7]) + chunk(v)
    if isinstance(v, list):
        return bytes([8, len(v)]) + b"".join(variant(item, keys) for item in v)
    if isinstance(v, dict):
        return bytes([9]) + variant_map(v, keys)
    raise TypeError(v)


def variant_map(m, keys):
    """A map as VariantReader::map() reads it."""
    out = bytes([len(m)])
    for key, v in m.items():
        out += bytes([keys.index(key)]) if key in keys else bytes([0x80]) + chunk(key.encode())
        out += variant(v, keys)
    return out
