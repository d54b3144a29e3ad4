#!/usr/bin/env python3
"""Writes the station's sounds: short sine tones, 16-bit mono at 8 kHz.

Run it in this folder to make the WAV files again; they are committed.
"""
import math
import struct
import wave

RATE = 8000


def tone(frequency, seconds, volume=0.6):
    count = int(RATE * seconds)
    fade = max(1, int(RATE * 0.01))
    samples = []
    for i in range(count):
        envelope = min(1.0, i / fade, (count - 1 - i) / fade)
        samples.append(int(32767 * volume * envelope * math.sin(2 * math.pi * frequency * i / RATE)))
    return samples


def silence(seconds):
    return [0] * int(RATE * seconds)


def write(name, samples):
    with wave.open(name, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(struct.pack("<%dh" % len(samples), *samples))


write("test.wav", tone(440, 0.4))
write("beep_ok.wav", tone(880, 0.15))
write("beep_nok.wav", tone(220, 0.2) + silence(0.05) + tone(220, 0.2))
write("beep_pos.wav", tone(660, 0.08) + silence(0.04) + tone(990, 0.08))
