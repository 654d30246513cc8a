#!/usr/bin/python3
# The small faces of the browser build's first load: one subset per face of the Noto Sans CJK
# collection (JP for Japanese and English, KR, SC, TC), each holding every character of the
# game's own texts (the scene data's strings and the non-ASCII characters of the C++ sources)
# and all of printable ASCII. What a player types and the board's names draw from the whole
# collection, which the page fetches after the title (tools/web/pre.js).
# usage: font_subsets.py COLLECTION OUTDIR SOURCE_DIR...   (Debian's python3-fonttools)
import json
import os
import sys

from fontTools import subset

FACES = ["JP", "KR", "SC", "TC"]  # the collection's first four faces, in Debian's order


def strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, list):
        for v in value:
            yield from strings(v)
    elif isinstance(value, dict):
        for k, v in value.items():
            yield k
            yield from strings(v)


def game_characters(dirs):
    chars = {chr(c) for c in range(0x20, 0x7F)}
    for top in dirs:
        for root, _, files in os.walk(top):
            for name in sorted(files):
                path = os.path.join(root, name)
                if name.endswith(".json"):
                    with open(path, encoding="utf-8") as f:
                        for s in strings(json.load(f)):
                            chars.update(s)
                elif name.endswith((".cpp", ".h")):
                    with open(path, encoding="utf-8") as f:
                        chars.update(c for c in f.read() if ord(c) > 0x7F)
    return "".join(sorted(c for c in chars if c.isprintable() or c == "\u3000"))


def main():
    collection, out, dirs = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(out, exist_ok=True)
    text = game_characters(dirs)
    for index, face in enumerate(FACES):
        options = subset.Options()
        options.layout_features = ["*"]  # the faces' own kerning and forms, as the full face has
        options.name_IDs = ["*"]         # the family name says which face it is
        options.font_number = index
        font = subset.load_font(collection, options)
        sub = subset.Subsetter(options)
        sub.populate(text=text)
        sub.subset(font)
        tmp = os.path.join(out, face + ".otf.new")
        subset.save_font(font, tmp, options)
        os.replace(tmp, os.path.join(out, face + ".otf"))
    print(f"font subsets: {len(text)} characters in each of {', '.join(FACES)}")


if __name__ == "__main__":
    main()
