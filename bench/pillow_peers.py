"""In-process peers of Change Size and Invert colors: Pillow's nearest resize
of a picture already decoded, and Pillow's invert of an 8-bit picture's
palette alone (the same work as ours: a table, not the pixels).
    /usr/bin/python3 bench/pillow_peers.py resize FILE WIDTH HEIGHT [RUNS]
    /usr/bin/python3 bench/pillow_peers.py palette FILE [RUNS]
Prints "pillow_resize median_ms=..." or "pillow_palette median_ms=...";
the first run warms up."""

import statistics
import sys
import time

from PIL import Image


def timed(work, runs):
    samples = []
    for i in range(runs + 1):
        start = time.perf_counter()
        work()
        if i > 0:
            samples.append((time.perf_counter() - start) * 1e3)
    return statistics.median(samples)


def main(argv):
    if len(argv) >= 5 and argv[1] == "resize":
        picture = Image.open(argv[2])
        picture.load()
        size = (int(argv[3]), int(argv[4]))
        runs = int(argv[5]) if len(argv) > 5 else 5
        ms = timed(lambda: picture.resize(size, Image.NEAREST), runs)
        print(f"pillow_resize median_ms={ms:.3f}")
        return 0
    if len(argv) >= 3 and argv[1] == "palette":
        picture = Image.open(argv[2])
        picture.load()
        if picture.mode == "L":
            # Pillow reads a grey table as grey pixels: the same indices
            # with that table again.
            grey = picture
            picture = Image.frombytes("P", grey.size, grey.tobytes())
            picture.putpalette([v for i in range(256) for v in (i, i, i)])
        if picture.mode != "P":
            print("pillow_palette: not a palette picture", file=sys.stderr)
            return 1
        runs = int(argv[3]) if len(argv) > 3 else 5

        def invert():
            picture.putpalette([255 - v for v in picture.getpalette()])

        ms = timed(invert, runs)
        print(f"pillow_palette median_ms={ms:.3f}")
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
