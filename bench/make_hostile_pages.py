#!/usr/bin/env python3
"""Writes the hostile pages the check and the report are timed on (bench/README.md, "The check
and the report under hostile input") into the folder given, with the images they name:

  stray-img.html     one layer, then 100,000 stray <img> lines (600 KB)
  blank-lines.html   4 million blank lines, then 1,000 layers
  open-meta.html     60,000 <meta tags left open (480 KB), then one layer
  swap-98.html       98 swap layers over one 3 MB image (1024 x 1024 noise)
  long-comment.html  one layer whose annotation is a 20 MB comment, and its hidden state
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


if __name__ == "__main__":
    main()
