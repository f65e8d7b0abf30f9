"""Cuts the game's fonts down to the characters it can draw, for the browser build's download.

usage: subset_fonts.py --assets DIR --src DIR --out DIR FONT.ttf...

Kept: printable ASCII and Latin-1 (the debug panel's range, and what names and numbers use),
every other character that appears in the assets or the sources (texts are written there), and
U+FFFD, which replaces invalid text. Each font keeps its name in the output folder.
"""
import argparse
import pathlib
import sys

from fontTools import subset


def characters_in(folders):
    chars = set(range(0x20, 0x7F)) | set(range(0xA0, 0x100)) | {0xFFFD}
    for folder in folders:
        for path in pathlib.Path(folder).rglob("*"):
            if path.suffix not in {".json", ".cpp", ".h", ".txt"} or not path.is_file():
                continue
            chars.update(ord(c) for c in path.read_text(encoding="utf-8", errors="ignore") if ord(c) >= 0x20)
    return sorted(chars)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--assets", required=True)
    parser.add_argument("--src", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("fonts", nargs="+")
    args = parser.parse_args()
    unicodes = characters_in([args.assets, args.src])
    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    options = subset.Options()
    options.layout_features = ["*"]
    options.notdef_outline = True
    options.name_IDs = ["*"]
    options.hinting = False  # the renderer rasterises unhinted
    for font_path in args.fonts:
        font = subset.load_font(font_path, options)
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=unicodes)
        subsetter.subset(font)
        target = out / pathlib.Path(font_path).name
        subset.save_font(font, str(target), options)
        print(f"{target.name}: {pathlib.Path(font_path).stat().st_size} -> {target.stat().st_size} bytes, "
              f"{len(unicodes)} characters")
    return 0


if __name__ == "__main__":
    sys.exit(main())
