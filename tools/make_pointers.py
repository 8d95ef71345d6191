#!/usr/bin/env python3
"""Writes the program's pointers, drawn below ('#' outline, '.' fill, ' ' transparent), 32 x 32 each:
app/resources/HAND-M.CUR, the hand over the window's buttons, with its hot spot at the tip of the finger;
app/resources/drag.ico, the list's pointer while an item is dragged up or down."""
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
UP_DOWN = [
    "       #       ",
    "      #.#      ",
    "     #...#     ",
    "    #.....#    ",
    "   #.......#   ",
    "  #.........#  ",
    "  #####.#####  ",
    "      #.#      ",
    "      #.#      ",
    "      #.#      ",
    "      #.#      ",
    "      #.#      ",
    "      #.#      ",
    "      #.#      ",
    "      #.#      ",
    "      #.#      ",
    "      #.#      ",
    "  #####.#####  ",
    "  #.........#  ",
    "   #.......#   ",
    "    #.....#    ",
    "     #...#     ",
    "      #.#      ",
    "       #       ",
]
SIZE = 32


def pixel(picture, left, top, x, y):
    row, column = y - top, x - left
    if 0 <= row < len(picture) and 0 <= column < len(picture[row]):
        return picture[row][column]
    return " "


def image_data(picture, left, top):
    colour = bytearray()
    mask = bytearray()
    for y in reversed(range(SIZE)):  # bitmaps run bottom-up
        bits = 0
        for x in range(SIZE):
            c = pixel(picture, left, top, x, y)
            if c == "#":
                colour += bytes((0, 0, 0, 255))
            elif c == ".":
                colour += bytes((255, 255, 255, 255))
            else:
                colour += bytes((0, 0, 0, 0))
                bits |= 1 << (31 - x)
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    return header + bytes(colour) + bytes(mask)


def write(name, kind, image, field1, field2):
    """kind 2 is a cursor (fields: hot spot), kind 1 an icon (fields: planes and bits per pixel)."""
    directory = struct.pack("<HHH", 0, kind, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, field1, field2, len(image), 6 + 16)
    target = os.path.join(os.path.dirname(__file__), "..", "app", "resources", name)
    with open(target, "wb") as out:
        out.write(directory + entry + image)


def main():
    write("HAND-M.CUR", 2, image_data(HAND, 4, 1), 4 + 6, 1)
    write("drag.ico", 1, image_data(UP_DOWN, 8, 4), 1, 32)


if __name__ == "__main__":
    main()
