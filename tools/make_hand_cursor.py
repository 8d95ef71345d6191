#!/usr/bin/env python3
"""Writes app/resources/HAND-M.CUR, the window's hand pointer: a 32 x 32 cursor drawn below,
with its hot spot at the tip of the finger. '#' is the outline, '.' the fill, ' ' transparent."""
import os
import struct

HAND = [
    "      ##          ",
    "     #..#         ",
    "     #..#         ",
    "     #..#         ",
    "     #..#         ",
    "     #..###       ",
    "     #..#..###    ",
    "     #..#..#..##  ",
    "  ## #..#..#..#.# ",
    " #..##........#.# ",
    " #...#..........# ",
    "  #.............# ",
    "  #.............# ",
    "   #............# ",
    "   #...........#  ",
    "    #..........#  ",
    "    #.........#   ",
    "     #........#   ",
    "     #........#   ",
    "     ##########   ",
]
SIZE = 32
LEFT, TOP = 4, 1
HOT_X, HOT_Y = LEFT + 6, TOP


def pixel(x, y):
    row, column = y - TOP, x - LEFT
    if 0 <= row < len(HAND) and 0 <= column < len(HAND[row]):
        return HAND[row][column]
    return " "


def main():
    colour = bytearray()
    mask = bytearray()
    for y in reversed(range(SIZE)):  # bitmaps run bottom-up
        bits = 0
        for x in range(SIZE):
            c = pixel(x, y)
            if c == "#":
                colour += bytes((0, 0, 0, 255))
            elif c == ".":
                colour += bytes((255, 255, 255, 255))
            else:
                colour += bytes((0, 0, 0, 0))
                bits |= 1 << (31 - x)
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    image = header + bytes(colour) + bytes(mask)
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, HOT_X, HOT_Y, len(image), 6 + 16)
    target = os.path.join(os.path.dirname(__file__), "..", "app", "resources", "HAND-M.CUR")
    with open(target, "wb") as out:
        out.write(directory + entry + image)


if __name__ == "__main__":
    main()
