#!/usr/bin/env python3
"""Prints a C++ string literal holding the Shift-JIS bytes of each argument.

Used when writing the game's own texts into the sources, which keep them as
code page 932 bytes. A hex escape is never followed by a hex digit.
"""
import sys


def literal(text: str) -> str:
    out = []
    escaped = False
    for c in text.encode("cp932"):
        ch = chr(c)
        if 0x20 <= c < 0x7F and ch not in '"\\' and not (escaped and ch in "0123456789abcdefABCDEF"):
            out.append(ch)
            escaped = False
        else:
            out.append("\\x%02x" % c)
            escaped = True
    return '"' + "".join(out) + '"'


for arg in sys.argv[1:]:
    print(literal(arg))
