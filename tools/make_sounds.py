#!/usr/bin/env python3
"""Synthesises every sound and music track the game plays into assets/sounds/.

Deterministic: the same script writes the same bytes (noise comes from a fixed-seed LCG, no
clock, no system random). Standard library only. Writes 16-bit mono PCM WAV files and
sounds.json, the manifest the audio system builds its sound and music tables from.

    python3 tools/make_sounds.py [OUT_DIR]     (default: assets/sounds next to this folder)
"""

import json
import math
import os
import struct
import sys

RATE = 22050          # effects
MUSIC_RATE = 16000    # music loops: long, so a lower rate keeps the files small


# ---------------------------------------------------------------- primitives

class Lcg:
    """Small linear congruential generator: the same noise on every machine."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0  # [-1, 1)


def silence(seconds, rate=RATE):
    return [0.0] * int(seconds * rate)


def envelope(n, rate, attack, release, sustain_level=1.0, decay=0.0):
    """Attack-decay-sustain-release gains for n samples (times in seconds)."""
    a = max(1, int(attack * rate))
    d = int(decay * rate)
    r = max(1, int(release * rate))
    out = []
    for i in range(n):
        if i < a:
            g = i / a
        elif i < a + d:
            g = 1.0 - (1.0 - sustain_level) * (i - a) / max(1, d)
        else:
            g = sustain_level
        left = n - i
        if left < r:
            g *= left / r
        out.append(g)
    return out


def tone(freq, seconds, rate=RATE, shape="sine", attack=0.005, release=0.05, decay=0.0,
         sustain=1.0, freq_end=None, vibrato=0.0, amp=1.0):
    """One note; the frequency glides exponentially to freq_end when given."""
    n = int(seconds * rate)
    env = envelope(n, rate, attack, release, sustain, decay)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / max(1, n - 1)
        f = freq if freq_end is None else freq * (freq_end / freq) ** t
        if vibrato:
            f *= 1.0 + vibrato * math.sin(2 * math.pi * 5.5 * i / rate)
        phase += f / rate
        p = phase % 1.0
        if shape == "sine":
            v = math.sin(2 * math.pi * p)
        elif shape == "triangle":
            v = 4 * abs(p - 0.5) - 1
        elif shape == "square":
            v = 0.6 if p < 0.5 else -0.6
        elif shape == "saw":
            v = (2 * p - 1) * 0.7
        else:
            raise ValueError(shape)
        out.append(v * env[i] * amp)
    return out


def noise(seconds, seed, rate=RATE, attack=0.002, release=0.1, smooth=0.0, amp=1.0):
    """Noise burst; `smooth` in [0, 1) low-passes it (0 is white)."""
    n = int(seconds * rate)
    env = envelope(n, rate, attack, release)
    g = Lcg(seed)
    out = []
    y = 0.0
    for i in range(n):
        y = smooth * y + (1 - smooth) * g.next()
        out.append(y * env[i] * amp)
    return out


def mix(*tracks, offsets=None):
    """Sums tracks; offsets are in samples."""
    offsets = offsets or [0] * len(tracks)
    n = max(o + len(t) for t, o in zip(tracks, offsets))
    out = [0.0] * n
    for t, o in zip(tracks, offsets):
        for i, v in enumerate(t):
            out[o + i] += v
    return out


def seq(*parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


def at(seconds, rate=RATE):
    return int(seconds * rate)


def normalise(samples, peak=0.8):
    m = max((abs(v) for v in samples), default=0.0)
    return samples if m == 0 else [v * peak / m for v in samples]


def midi(note):
    return 440.0 * 2 ** ((note - 69) / 12)


def chord(notes, seconds, **kw):
    return mix(*[tone(midi(n), seconds, **kw) for n in notes])


# ---------------------------------------------------------------- effects

def arpeggio(notes, step, length, shape="triangle", rate=RATE):
    parts = [tone(midi(n), length, rate=rate, shape=shape, release=length * 0.6) for n in notes]
    return mix(*parts, offsets=[at(step * i, rate) for i in range(len(notes))])


def star(n, variant):
    """Win-screen star n (1..3): 'A' an orchestral swell, 'B' a percussive hit; higher per star."""
    root = 72 + [0, 4, 7][n - 1]
    if variant == "A":
        return chord([root, root + 7, root + 12], 0.9, shape="sine", attack=0.06, release=0.5)
    hit = noise(0.12, 1000 + n, smooth=0.3, release=0.1, amp=0.5)
    return mix(tone(midi(root), 0.35, shape="triangle", release=0.3), hit)


def disco_loop():
    """Four bars of a dance loop: kick, hat, bass and chord stabs; loops seamlessly."""
    bpm = 120
    beat = 60 / bpm
    total = at(beat * 16)
    out = [0.0] * total
    bass = [45, 45, 48, 43]
    for b in range(16):
        start = at(b * beat)
        kick = tone(110, 0.18, freq_end=45, release=0.12)
        for i, v in enumerate(kick):
            if start + i < total:
                out[start + i] += v * 0.9
        hat = noise(0.05, 77 + b, release=0.04, amp=0.25)
        off = start + at(beat / 2)
        for i, v in enumerate(hat):
            if off + i < total:
                out[off + i] += v
        bl = tone(midi(bass[b // 4]), beat * 0.45, shape="saw", release=0.05, amp=0.35)
        for i, v in enumerate(bl):
            if off + i < total:
                out[off + i] += v
        if b % 2 == 1:
            stab = chord([bass[b // 4] + 24, bass[b // 4] + 28, bass[b // 4] + 31], 0.12,
                         shape="square", release=0.08, amp=0.12)
            for i, v in enumerate(stab):
                if start + i < total:
                    out[start + i] += v
    return out


def hum_loop():
    """The orb's hum: a whole number of cycles so the loop has no click (pitch follows the fill)."""
    cycles = 110 * 2  # 2 s at 110 Hz
    n = at(2.0)
    out = []
    for i in range(n):
        p = i * cycles / n
        v = 0.6 * math.sin(2 * math.pi * p) + 0.25 * math.sin(4 * math.pi * p) \
            + 0.1 * math.sin(6 * math.pi * p + 0.5) * math.sin(2 * math.pi * i / n)
        out.append(v)
    return out


def fuse_loop():
    """The bomb's fuse: crackling noise with a steady hiss, 1 s, looping."""
    n = at(1.0)
    g = Lcg(4242)
    out = []
    y = 0.0
    for i in range(n):
        y = 0.7 * y + 0.3 * g.next()
        crackle = g.next() if (i * 7919) % 997 < 12 else 0.0
        out.append(0.35 * y + 0.6 * crackle)
    return out


SOUNDS = {
    # framework
    "ui_button_click": lambda: mix(tone(1800, 0.03, shape="sine", attack=0.001, release=0.025),
                                   noise(0.015, 1, release=0.01, amp=0.3)),
    # orbs, stars and lit pieces
    "orb_complete": lambda: arpeggio([72, 76, 79, 84], 0.06, 0.5, shape="sine"),
    "orb_hum": hum_loop,
    "star_on": lambda: mix(tone(midi(88), 0.35, shape="sine", release=0.3),
                           tone(midi(95), 0.3, shape="sine", release=0.25, amp=0.5), offsets=[0, at(0.04)]),
    "powered_ls_on": lambda: tone(300, 0.35, freq_end=900, shape="triangle", release=0.1),
    "powered_ls_off": lambda: tone(900, 0.35, freq_end=300, shape="triangle", release=0.15),
    "rocket_start": lambda: mix(noise(1.2, 7, attack=0.05, release=0.6, smooth=0.6),
                                tone(200, 1.2, freq_end=1200, shape="saw", attack=0.05, release=0.5, amp=0.3)),
    "firework_start": lambda: mix(tone(400, 0.5, freq_end=1600, shape="sine", release=0.05, amp=0.4),
                                  noise(0.7, 9, release=0.6, smooth=0.2), offsets=[0, at(0.45)]),
    "lightbulb_on": lambda: mix(tone(2400, 0.04, release=0.03, amp=0.5), tone(120, 0.4, release=0.3, amp=0.3)),
    "lightbulb_off": lambda: tone(1600, 0.05, freq_end=800, release=0.04, amp=0.6),
    "candle_lit": lambda: mix(noise(0.08, 11, release=0.06, amp=0.8),
                              noise(0.6, 12, attack=0.05, release=0.4, smooth=0.85, amp=0.6), offsets=[0, at(0.05)]),
    "candle_off": lambda: noise(0.4, 13, attack=0.02, release=0.35, smooth=0.9),
    # switches, doors, bombs, balloons, disco
    "switch_on": lambda: seq(tone(1200, 0.025, release=0.02), silence(0.03), tone(1600, 0.04, release=0.03)),
    "switch_off": lambda: seq(tone(1600, 0.025, release=0.02), silence(0.03), tone(1000, 0.04, release=0.03)),
    "door_opening": lambda: mix(tone(90, 0.6, freq_end=140, shape="saw", attack=0.05, release=0.2, amp=0.5),
                                noise(0.6, 21, attack=0.05, release=0.2, smooth=0.8, amp=0.5)),
    "door_closing": lambda: mix(tone(140, 0.5, freq_end=80, shape="saw", attack=0.05, release=0.1, amp=0.5),
                                noise(0.15, 22, release=0.12, amp=0.8), offsets=[0, at(0.42)]),
    "bomb_hot": fuse_loop,
    "baloon_pop": lambda: mix(noise(0.12, 31, attack=0.001, release=0.1), tone(300, 0.08, freq_end=80, amp=0.6)),
    "disco": disco_loop,
    # game flow and win screen
    "level_complete": lambda: seq(arpeggio([60, 64, 67], 0.12, 0.3), chord([72, 76, 79, 84], 1.0, attack=0.02,
                                                                       release=0.7, shape="triangle")),
    "level_lost": lambda: arpeggio([67, 63, 60, 55], 0.18, 0.45, shape="triangle"),
    "rank_up": lambda: seq(arpeggio([60, 67, 72, 76, 79], 0.07, 0.25, shape="square"),
                           chord([84, 88, 91], 0.7, release=0.5)),
}
for _n in (1, 2, 3):
    for _v in ("A", "B"):
        SOUNDS[f"star{_n}_{_v}"] = (lambda n=_n, v=_v: star(n, v))

# Entries of the sound table: loop flag and base volume where they differ from the defaults.
LOOPING = {"orb_hum", "bomb_hot", "disco"}
VOLUMES = {"orb_hum": 0.5, "disco": 0.7, "ui_button_click": 0.6}


# ---------------------------------------------------------------- music

def pad_track(progression, seconds_per_chord, seed, shape):
    rate = MUSIC_RATE
    parts = []
    for i, root in enumerate(progression):
        body = chord([root, root + 7, root + 12, root + 16], seconds_per_chord, rate=rate, shape=shape,
                     attack=seconds_per_chord * 0.3, release=seconds_per_chord * 0.3, amp=0.3)
        melody = arpeggio([root + 24, root + 28, root + 31, root + 28], seconds_per_chord / 4,
                          seconds_per_chord / 4, shape="sine", rate=rate)
        air = noise(seconds_per_chord, seed + i, rate=rate, attack=0.5, release=0.5, smooth=0.95, amp=0.2)
        parts.append(mix(body, [v * 0.25 for v in melody], air))
    return seq(*parts)


MUSIC = {
    # clip name: (category, generator)
    "glass_garden": ("ambient", lambda: pad_track([48, 53, 45, 50], 2.0, 500, "sine")),
    "prism_pulse": ("electronic", lambda: pad_track([50, 46, 43, 45], 2.0, 600, "triangle")),
}


# ---------------------------------------------------------------- files

def write_wav(path, samples, rate):
    data = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(v * 32767))))) for v in samples)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16))
        f.write(b"data" + struct.pack("<I", len(data)) + data)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets", "sounds")
    os.makedirs(os.path.join(out_dir, "music"), exist_ok=True)
    manifest = {"mixerGroups": ["Sounds", "Music"], "sounds": [], "music": []}
    for name in sorted(SOUNDS):
        samples = normalise(SOUNDS[name](), 0.8)
        write_wav(os.path.join(out_dir, name + ".wav"), samples, RATE)
        manifest["sounds"].append({"name": name, "clip": name, "file": name + ".wav",
                                   "volume": VOLUMES.get(name, 1.0), "loop": name in LOOPING})
    for clip in sorted(MUSIC):
        category, make = MUSIC[clip]
        write_wav(os.path.join(out_dir, "music", clip + ".wav"), normalise(make(), 0.7), MUSIC_RATE)
        manifest["music"].append({"clip": clip, "category": category, "file": "music/" + clip + ".wav"})
    with open(os.path.join(out_dir, "sounds.json"), "w") as f:
        json.dump(manifest, f, indent=2)
        f.write("\n")
    print(f"wrote {len(SOUNDS)} sounds and {len(MUSIC)} music tracks to {os.path.normpath(out_dir)}")


if __name__ == "__main__":
    main()
