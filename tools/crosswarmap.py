"""The cross-server war map: 57 forts on three rings around a capital, their kinds, one-way move links, scores
and places. tools/gen_data.py writes the fort table from it, tools/gen_crosswar_layouts.py the map layout.

Ids: 0-31 the outer ring (odd ids are the edge forts troops enter from outside), 32-47 the middle ring, 48-55
the inner ring, 56 the capital at the centre (the point edge points are aimed from).
"""
import math

MAP_W, MAP_H = 2400, 1800
CENTRE = (MAP_W // 2, MAP_H // 2)
RINGS = [  # (first id, count, radius x, radius y, angle offset in degrees)
    (0, 32, 1060, 780, 0),
    (32, 16, 700, 510, 11.25),
    (48, 8, 350, 255, 22.5),
]
CAPITAL = 56
EDGE, FIELD, BASTION, CITADEL = 1, 2, 3, 4  # fortType


def ring_of(fid):
    for first, count, *_ in RINGS:
        if first <= fid < first + count:
            return first, count
    return None


def fort_type(fid):
    if fid == CAPITAL:
        return CITADEL
    first, _ = ring_of(fid)
    if first == 0:
        return EDGE if fid % 2 == 1 else FIELD
    return FIELD if first == 32 else BASTION


def position(fid):
    if fid == CAPITAL:
        return CENTRE
    for first, count, rx, ry, off in RINGS:
        if first <= fid < first + count:
            a = math.radians(off + 360.0 * (fid - first) / count)
            return (round(CENTRE[0] + rx * math.cos(a)), round(CENTRE[1] + ry * math.sin(a)))
    raise ValueError(fid)


def links(fid):
    """Move targets in order: the two ring neighbours, then inward, then back out. Links are one-way: every
    outer fort leads to the middle ring, but the middle ring leads back only to the even (non-edge) ones."""
    if fid == CAPITAL:
        return list(range(48, 56))
    first, count = ring_of(fid)
    k = fid - first
    out = [first + (k + 1) % count, first + (k - 1) % count]
    if first == 0:
        out.append(32 + k // 2)
    elif first == 32:
        out += [48 + k // 2, 2 * k]
    else:
        out += [CAPITAL, 32 + 2 * k]
    return out


def score(fid):
    return {EDGE: 10, FIELD: 15 if fid < 32 else 25, BASTION: 50, CITADEL: 200}[fort_type(fid)]


NAMES = {EDGE: ("Gate", "关隘"), FIELD: ("Outpost", "哨所"), BASTION: ("Citadel", "要塞"),
         CITADEL: ("Capital", "王城")}


def name(fid):
    t = fort_type(fid)
    if t == CITADEL:
        return NAMES[t]
    if t == FIELD and fid >= 32:
        en, cn = "Bastion", "碉堡"
        n = fid - 31
    else:
        en, cn = NAMES[t]
        n = {EDGE: (fid + 1) // 2, FIELD: fid // 2 + 1, BASTION: fid - 47}[t]
    return (f"{en} {n}", f"{cn}{n}")


FORTS = list(range(0, 57))
