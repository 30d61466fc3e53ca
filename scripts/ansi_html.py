#!/usr/bin/env python3
"""A terminal screen as tmux capture-pane -e prints it (text with SGR colour sequences) as
one HTML page of fixed cells, for a screenshot. Reads standard input, writes standard output."""
import html
import re
import sys

# The xterm palette of the 16 colours.
PALETTE = ["#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa", "#00aaaa", "#aaaaaa",
           "#555555", "#ff5555", "#55ff55", "#ffff55", "#5555ff", "#ff55ff", "#55ffff", "#ffffff"]


def colour256(n):
    if n < 16:
        return PALETTE[n]
    if n < 232:
        n -= 16
        levels = [0, 95, 135, 175, 215, 255]
        return "#%02x%02x%02x" % (levels[n // 36], levels[n // 6 % 6], levels[n % 6])
    grey = 8 + (n - 232) * 10
    return "#%02x%02x%02x" % (grey, grey, grey)


class Pen:
    def __init__(self):
        self.reset()

    def reset(self):
        self.fg, self.bg, self.bold, self.reverse = 7, 0, False, False

    def apply(self, params):
        codes = [int(p) if p else 0 for p in params.split(";")] if params else [0]
        i = 0
        while i < len(codes):
            c = codes[i]
            if c == 0:
                self.reset()
            elif c == 1:
                self.bold = True
            elif c == 22:
                self.bold = False
            elif c == 7:
                self.reverse = True
            elif c == 27:
                self.reverse = False
            elif 30 <= c <= 37:
                self.fg = c - 30
            elif 90 <= c <= 97:
                self.fg = c - 90 + 8
            elif 40 <= c <= 47:
                self.bg = c - 40
            elif 100 <= c <= 107:
                self.bg = c - 100 + 8
            elif c == 39:
                self.fg = 7
            elif c == 49:
                self.bg = 0
            elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                if c == 38:
                    self.fg = codes[i + 2]
                else:
                    self.bg = codes[i + 2]
                i += 2
            i += 1

    def style(self):
        fg = self.fg + 8 if self.bold and self.fg < 8 else self.fg
        fg, bg = colour256(fg), colour256(self.bg)
        if self.reverse:
            fg, bg = bg, fg
        return "color:%s;background:%s" % (fg, bg)


def main():
    pen = Pen()
    rows = []
    for line in sys.stdin.read().split("\n")[:25]:
        out, col = [], 0
        for part in re.split(r"(\x1b\[[0-9;]*m)", line):
            if part.startswith("\x1b["):
                pen.apply(part[2:-1])
            elif part:
                out.append('<span style="%s">%s</span>' % (pen.style(), html.escape(part)))
                col += len(part)
        if col < 80:
            out.append('<span style="%s">%s</span>' % (pen.style(), " " * (80 - col)))
        rows.append("".join(out))
    while len(rows) < 25:
        rows.append(" " * 80)
    print("<!doctype html><meta charset=utf-8><style>body{margin:4px;background:#000}"
          "pre{margin:0;font:16px/20px 'DejaVu Sans Mono',monospace}</style><pre>"
          + "\n".join(rows) + "</pre>")


main()
