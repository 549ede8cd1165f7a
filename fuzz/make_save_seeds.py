#!/usr/bin/env python3
"""Writes the seed files of fuzz_saved_game into fuzz/corpus/fuzz_saved_game:
saved games of invented states in the three layouts the loader takes (the
current one and the one without the last state word coded, the oldest one
plain and coded), each inside the ranges a saved game may hold. Every value
is invented. Run from the tree's root."""
import os
import random
import struct

CORPUS = os.path.join('fuzz', 'corpus', 'fuzz_saved_game')
IMAGE = 107194
STATE = 43194
MAP = 64000


def encode(data):
    out = bytearray()
    e = len(data)
    p = 0

    def triple(x):
        return x + 2 < e and data[x] == data[x + 1] == data[x + 2]

    while p < e:
        q = p
        while q < e and data[q] == data[p]:
            q += 1
        if q - p >= 3:
            n = q - p
            while n >= 128:
                out += bytes((127, data[p]))
                n -= 127
            if n:
                out += bytes((n, data[p]))
            p = q
        x = q
        while x < e and not triple(x):
            x += 1
        k = x - p
        while k >= 128:
            out.append(255)
            out += data[p:p + 127]
            p += 127
            k -= 127
        if k:
            out.append(128 + k)
            out += data[p:p + k]
        p = x
    return bytes(out)


def image(seed, cities, units):
    rng = random.Random(seed)
    b = bytearray(IMAGE)
    w = lambda at, v: struct.pack_into('<h', b, at, v)
    w(0, -2)
    w(2, 1 + rng.randrange(400))            # turn
    w(4, 1 + rng.randrange(7))              # human
    w(10, -4000 + 20 * rng.randrange(200))  # year
    w(12, rng.randrange(5))                 # difficulty
    w(14, 0xFF)                             # alive
    for n in range(8):
        for base, names in ((18, 'Ava Ben Cid Dov Eli Fay Gus Hal'),
                            (274, 'Aks Bos Cus Dus Eks Fos Gis Hus'),
                            (530, 'Ak Bo Cu Du Ek Fo Gi Hu')):
            name = names.split()[n].encode()
            b[base + 32 * n:base + 32 * n + len(name)] = name
        w(1810 + 2 * n, rng.randrange(6))   # government
        w(2306 + 2 * n, n)                  # rank
        w(2386 + 2 * n, n - 1)              # tribe
        w(2322 + 2 * n, 4)                  # tax
        w(41098 + 2 * n, 5)                 # science
    for c in range(128):
        at = 5858 + 28 * c
        if c >= cities:
            b[at + 6] = 0xFF
            continue
        b[at + 4], b[at + 5], b[at + 7] = rng.randrange(80), rng.randrange(50), 1 + rng.randrange(12)
        b[at + 11] = 1 + rng.randrange(7)
        b[at + 23:at + 28] = b'\xff' * 5
        name = ('Town%d' % c).encode()
        b[27466 + 32 * c:27466 + 32 * c + len(name)] = name
    for t in range(28):
        at = 9442 + 34 * t + 12
        struct.pack_into('<11h', b, at, -1, t % 3, 1 + t % 3, 0, 1 + t % 6, 1 + t % 4,
                         10 * (1 + t % 8), 1, 0, t % 6, -1)
    for u in range(1024):
        at = 10394 + 12 * u
        if u % 128 >= units:
            b[at + 3] = 0xFF
            continue
        b[at + 1], b[at + 2], b[at + 3] = rng.randrange(80), rng.randrange(50), rng.randrange(28)
        b[at + 6], b[at + 10], b[at + 11] = 0xFF, 0xFF, 0xFF
    w(35658, 6)
    b[35660:35666] = bytes((0x11, 0x05, 3, 4, 0x21, 0x07))
    for k in range(22):
        w(39756 + 2 * k, -1)
    b[41132:41132 + 1440] = b'\xff' * 1440
    for i in range(MAP):
        b[STATE + i] = 10 if (i // 80) % 7 else rng.randrange(12)
    return bytes(b)


def oldest(img):
    """The oldest layout: no version word, names of 14, 12, 11 and 13 bytes."""
    o = bytearray(img[2:18])
    for base, length in ((18, 14), (274, 12), (530, 11)):
        for n in range(8):
            o += img[base + 32 * n:base + 32 * n + length]
    o += img[786:27466]
    for c in range(256):
        o += img[27466 + 32 * c:27466 + 32 * c + 13]
    o += img[35658:43194]
    o += img[STATE:]
    assert len(o) == 101856
    return bytes(o)


def put(name, data):
    os.makedirs(CORPUS, exist_ok=True)
    with open(os.path.join(CORPUS, name), 'wb') as f:
        f.write(data)


first = image(1, 1, 2)
put('turn_start', encode(first))
put('ten_cities', encode(image(2, 10, 12)))
late = image(3, 90, 100)
put('late_game', encode(late))
put('no_last_word', encode(struct.pack('<h', -1) + late[2:43192] + late[STATE:]))
put('oldest_plain', oldest(first))
put('oldest_coded', encode(oldest(late)))
