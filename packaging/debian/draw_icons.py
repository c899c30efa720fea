#!/usr/bin/env python3
"""Writes the program's icon as PNG files for the desktop's hicolor theme:
`draw_icons.py OUTDIR` makes OUTDIR/NxN/apps/somvara.png for each size."""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "src" / "app" / "win32" / "pictures"))
from draw_pictures import program  # noqa: E402

SIZES = (16, 32, 48)

if __name__ == "__main__":
    out = Path(sys.argv[1])
    for picture in program(SIZES):
        folder = out / f"{picture.width}x{picture.height}" / "apps"
        folder.mkdir(parents=True, exist_ok=True)
        (folder / "somvara.png").write_bytes(picture.png())
