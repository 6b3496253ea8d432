#!/usr/bin/env python3
"""Writes the hostile pages the check and the report are timed on (bench/README.md, "The check
and the report under hostile input") into the folder given, with the images they name:

  stray-img.html     one layer, then 100,000 stray <img> lines (600 KB)
  blank-lines.html   4 million blank lines, then 1,000 layers
  open-meta.html     60,000 <meta tags left open (480 KB), then one layer
  swap-98.html       98 swap layers over one 3 MB image (1024 x 1024 noise)
  long-comment.html  one layer whose annotation is a 20 MB comment, and its hidden state

and, for the bound the tools' contracts give (the check with --report of any page of at most
8 MB), pages of 8 MB of each hostile shape:

  8mb-stray-img.html    one layer, then 1.4 million stray <img> lines
  8mb-blank-lines.html  8 million blank lines, then 1,000 layers
  8mb-open-meta.html    a million <meta tags left open
  8mb-comment.html      one layer whose annotation is an 8 MB comment
  8mb-layers.html       80,000 layers of one small image
  8mb-open-divs.html    a million <div tags left open, an id's quote never closed
  8mb-swaps.html        98 swap layers over the 3 MB image, padded to 8 MB with paragraphs
"""
import os
import random
import struct
import sys
import zlib


def png(path, width, height, seed):
    rng = random.Random(seed)
    rows = b"".join(b"\0" + rng.randbytes(width * 3) for _ in range(height))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(rows, 1)))
        out.write(chunk(b"IEND", b""))


def layer(ident, src, left, top, hidden=False, note=""):
    style = f"position:absolute; left:{left}px; top:{top}px" + ("; visibility:hidden" if hidden else "")
    comment = f"<!-- norvo: {note} -->\n" if note else ""
    return f'<div id="{ident}" style="{style}">\n{comment}<img src="{src}">\n</div>\n'


def page(folder, name, body):
    with open(os.path.join(folder, name), "w", encoding="utf-8", newline="\n") as out:
        out.write("<html><head><title>" + name + "</title></head><body>\n" + body + "</body></html>\n")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "hostile-pages"
    os.makedirs(folder, exist_ok=True)
    png(os.path.join(folder, "small.png"), 32, 32, 1)
    png(os.path.join(folder, "big.png"), 1024, 1024, 2)
    page(folder, "stray-img.html", layer("one", "small.png", 0, 0) + "<img>\n" * 100000)
    page(folder, "blank-lines.html",
         "\n" * 4000000 + "".join(layer(f"l{i}", "small.png", i % 600, i // 600) for i in range(1000)))
    with open(os.path.join(folder, "open-meta.html"), "w", encoding="utf-8", newline="\n") as out:
        out.write("<html><head>" + "<meta a\n" * 60000 + "</head><body>\n" +
                  layer("one", "small.png", 0, 0) + "</body></html>\n")
    page(folder, "swap-98.html",
         "".join(layer(f"s{i}", "big.png", 0, 0, note="rollover=0 navbutton=0 swap=1")
                 for i in range(98)))
    page(folder, "long-comment.html",
         layer("a", "small.png", 0, 0, note="rollover=" + "x" * (20 << 20) + " navbutton=0 swap=0") +
         layer("aOver", "small.png", 0, 0, hidden=True))
    eight = 8 << 20
    page(folder, "8mb-stray-img.html", layer("one", "small.png", 0, 0) + "<img>\n" * (eight // 6))
    page(folder, "8mb-blank-lines.html",
         "\n" * (eight - 100000) + "".join(layer(f"l{i}", "small.png", i % 600, i // 600)
                                           for i in range(1000)))
    with open(os.path.join(folder, "8mb-open-meta.html"), "w", encoding="utf-8", newline="\n") as out:
        out.write("<html><head>" + "<meta a\n" * (eight // 8) + "</head><body>\n" +
                  layer("one", "small.png", 0, 0) + "</body></html>\n")
    page(folder, "8mb-comment.html",
         layer("a", "small.png", 0, 0, note="rollover=" + "x" * eight + " navbutton=0 swap=0") +
         layer("aOver", "small.png", 0, 0, hidden=True))
    one = layer("l", "small.png", 0, 0)
    page(folder, "8mb-layers.html", one * (eight // len(one)))
    page(folder, "8mb-open-divs.html", layer("one", "small.png", 0, 0) + '<div id="x\n' * (eight // 10))
    swaps = "".join(layer(f"s{i}", "big.png", 0, 0, note="rollover=0 navbutton=0 swap=1")
                    for i in range(98))
    page(folder, "8mb-swaps.html", swaps + "<p>filler text of a page</p>\n" * ((eight - len(swaps)) // 29))


if __name__ == "__main__":
    main()
