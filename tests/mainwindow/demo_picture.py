"""The demo's screenshot shows the live map: enough of its pixels bear the colours the
map gives intersection markers of live states (the legend's defaults: centre mode
blue, communication failure red, flashing yellow), drawn over the map at part
opacity, where a page still loading shows none. Local mode grey and transition
azure are left out: the page's own greys and the loading bar's blue would pass for
them.
    demo_picture.py <PNG file>
Exit 0 when the picture shows them. A PNG of 8-bit RGB or RGBA, read with the
standard library only."""
import struct
import sys
import zlib


# The state colours as markers show them over the map: the colour of the state
# mostly, some of the grey map behind (a marker's fill lets it through).
def state_of(r, g, b):
    if r < 90 and g < 90 and b > 220:
        return "centre mode"
    if r > 220 and g < 90 and b < 90:
        return "communication failure"
    if r > 220 and g > 220 and b < 110:
        return "flashing"
    return None


# Pixels of these colours a screenshot of the live demo city holds at least (a
# marker shows about 400).
ENOUGH = 2000


def pixels(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("not a PNG: " + path)
    at, idat, width, height, depth, kind = 8, b"", 0, 0, 0, 0
    while at < len(data):
        length, name = struct.unpack(">I4s", data[at : at + 8])
        body = data[at + 8 : at + 8 + length]
        if name == b"IHDR":
            width, height, depth, kind = struct.unpack(">IIBB", body[:10])
        elif name == b"IDAT":
            idat += body
        at += 12 + length
    if depth != 8 or kind not in (2, 6):
        sys.exit("not an 8-bit RGB or RGBA PNG: depth %d, colour type %d" % (depth, kind))
    step = 3 if kind == 2 else 4
    stride = width * step
    raw = zlib.decompress(idat)
    prior = bytearray(stride)
    for y in range(height):
        at = y * (stride + 1)
        mode, row = raw[at], bytearray(raw[at + 1 : at + 1 + stride])
        for x in range(stride):
            a = row[x - step] if x >= step else 0
            b = prior[x]
            c = prior[x - step] if x >= step else 0
            if mode == 1:
                row[x] = (row[x] + a) & 255
            elif mode == 2:
                row[x] = (row[x] + b) & 255
            elif mode == 3:
                row[x] = (row[x] + (a + b) // 2) & 255
            elif mode == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[x] = (row[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        for x in range(0, stride, step):
            yield row[x], row[x + 1], row[x + 2]
        prior = row


def main():
    counts = {}
    for r, g, b in pixels(sys.argv[1]):
        name = state_of(r, g, b)
        if name:
            counts[name] = counts.get(name, 0) + 1
    total = sum(counts.values())
    print("pixels of live state colours: %d (%s)" % (total, ", ".join("%s %d" % kv for kv in counts.items())))
    return 0 if total >= ENOUGH else 1


if __name__ == "__main__":
    sys.exit(main())
