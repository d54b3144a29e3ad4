"""What the make_corpus.py scripts of the targets share: a chunk as the
targets' InputReader reads it, and the writing of a target's corpus/.

    import os, sys
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
    from corpus_seeds import chunk, write_corpus
"""
import os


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
