#!/usr/bin/env python3
"""Prints the characters the game can draw, as pyftsubset's --unicodes list.

Every printable ASCII character (numbers, scores and names are formatted at run time), plus every
character of every string literal in the given source folders, escapes such as "\\xE2\\x96\\xBC"
decoded as the UTF-8 they spell. A new text in the game is thus in the fonts of the next build.
"""
import pathlib
import re
import sys

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
ESCAPE = re.compile(r'\\(x[0-9A-Fa-f]{1,2}|[0-7]{1,3}|u[0-9A-Fa-f]{4}|U[0-9A-Fa-f]{8}|.)')
SIMPLE = {'n': '\n', 't': '\t', 'r': '\r', '0': '\0', '\\': '\\', '"': '"', "'": "'"}


def decode(body):
    out = bytearray()
    at = 0
    for m in ESCAPE.finditer(body):
        out += body[at:m.start()].encode('utf-8')
        e = m.group(1)
        if e[0] == 'x':
            out.append(int(e[1:], 16))
        elif e[0] in 'uU':
            out += chr(int(e[1:], 16)).encode('utf-8')
        elif e[0].isdigit() and e != '0':
            out.append(int(e, 8) & 0xFF)
        else:
            out += SIMPLE.get(e, e).encode('utf-8')
        at = m.end()
    out += body[at:].encode('utf-8')
    return out.decode('utf-8', errors='ignore')


def main(folders):
    chars = {chr(c) for c in range(0x20, 0x7F)}
    for folder in folders:
        for path in sorted(pathlib.Path(folder).rglob('*')):
            if path.suffix not in ('.cpp', '.hpp', '.h'):
                continue
            for m in LITERAL.finditer(path.read_text(encoding='utf-8')):
                chars.update(c for c in decode(m.group(1)) if c.isprintable())
    print(','.join('U+%04X' % ord(c) for c in sorted(chars)))


if __name__ == '__main__':
    main(sys.argv[1:])
