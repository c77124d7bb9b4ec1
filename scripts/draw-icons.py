#!/usr/bin/python3
"""Draws the program's icons and logo into resources/.

One design in every size: a dark blue square with four light-green tiles in two rows carrying
the letters D, H, C and P in a bold serif face; red letters while the server runs (and for the
logo and the desktop icons), grey while it is stopped. Each image is drawn eight times larger
and scaled down, so the small sizes stay smooth.
"""
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf"
BLUE = (16, 36, 94, 255)
GREEN = (168, 230, 140, 255)
RED = (200, 16, 24, 255)
GREY = (120, 120, 120, 255)
SUPERSAMPLE = 8


def draw(size, letter_colour):
    big = size * SUPERSAMPLE
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    pen = ImageDraw.Draw(image)
    pen.rectangle((0, 0, big - 1, big - 1), fill=BLUE)
    gap = big // 16
    tile = (big - 3 * gap) // 2
    font = ImageFont.truetype(FONT, int(tile * 0.82))
    for index, letter in enumerate("DHCP"):
        left = gap + (index % 2) * (tile + gap)
        top = gap + (index // 2) * (tile + gap)
        pen.rounded_rectangle((left, top, left + tile, top + tile), radius=tile // 8, fill=GREEN)
        pen.text((left + tile / 2, top + tile / 2), letter, font=font, fill=letter_colour, anchor="mm")
    return image.resize((size, size), Image.LANCZOS)


def opaque(image):
    """The image on the dark blue background, without alpha channel."""
    background = Image.new("RGB", image.size, BLUE[:3])
    background.paste(image, mask=image.split()[3])
    return background


def main():
    resources = Path(__file__).resolve().parent.parent / "resources"
    images = {
        "trayIconActive.png": opaque(draw(16, RED)),
        "trayIconInactive.png": opaque(draw(16, GREY)),
        "windowIconActive.png": draw(32, RED),
        "windowIconInactive.png": draw(32, GREY),
        "logo.png": draw(40, RED),
    }
    for size in (16, 24, 32, 48, 256):
        images[f"icons/{size}/zorvik.png"] = draw(size, RED)
    for name, image in images.items():
        path = resources / name
        path.parent.mkdir(parents=True, exist_ok=True)
        image.save(path, optimize=True)


if __name__ == "__main__":
    main()
