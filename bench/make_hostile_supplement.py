#!/usr/bin/env python3
"""Writes a hostile supplement: a declaration document cut to the bone, so that the
file holds as many rows as possible for its size (two short field lines a row, each
row with its own name so that no two rows are equal).

usage: bench/make_hostile_supplement.py OUT.ffdata [ROWS]   (default 8700000 rows)
Then, for time and peak memory:
  /usr/bin/time -v somvara-cli generate WORKBOOK.xlsx --payer-name A --payer-code 1 \
      --year 2023 --supplement OUT.ffdata -o /tmp/out.ffdata
"""
import sys

DIGITS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"


def name(i):
    text = ""
    while True:
        text = DIGITS[i % 36] + text
        i //= 36
        if i == 0:
            return text


def main():
    out = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 8700000
    with open(out, "w", encoding="utf-8", newline="") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<FFData>\n')
        chunk = []
        for i in range(rows):
            chunk.append('Name="L3-%s</\nName="L10-</\n' % name(i))
            if len(chunk) == 100000:
                f.write("".join(chunk))
                chunk = []
        f.write("".join(chunk))
        f.write("</FFData>\n")


if __name__ == "__main__":
    main()
