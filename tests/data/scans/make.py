#!/usr/bin/python3
"""Writes the TIFF and JPEG test pictures of this folder and their references, from libtiff's and
libjpeg-turbo's test pictures (a folder holding tiffsuite/ and jpegsuite/, given as the argument).

    /usr/bin/python3 tests/data/scans/make.py SHARED

Needs libtiff-tools, libjpeg-turbo-progs, python3-pil and python3-numpy. Each picture X.tif or
X.jpg that a reader must read gets X.png: the pixels it must read, from the library's own decoder
(tiff2rgba, djpeg) under the reader's rules (alpha over white), turned by Pillow where an
orientation is stated. What is made here is committed; the tests never run this."""
import io
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image, ImageOps

HERE = pathlib.Path(__file__).resolve().parent
WORK = pathlib.Path(tempfile.mkdtemp())


def run(*command, **kw):
    return subprocess.run([str(c) for c in command], check=True, capture_output=True, **kw)


def tiff_reference(source, target):
    """libtiff's own decoder (tiff2rgba: RGBA, alpha premultiplied), the alpha over white."""
    out, opaque = WORK / "rgba.tif", WORK / "rgb.tif"
    run("tiff2rgba", "-c", "none", source, out)
    # Pillow divides associated alpha out again: the colours are taken from the file without alpha
    # (-n), which holds libtiff's premultiplied ones, and the alpha from the one with it.
    run("tiff2rgba", "-c", "none", "-n", source, opaque)
    rgb = np.asarray(Image.open(opaque).convert("RGB")).astype(np.int32)
    alpha = np.asarray(Image.open(out).convert("RGBA"))[:, :, 3:4].astype(np.int32)
    rgb = np.minimum(rgb + (255 - alpha), 255)
    Image.fromarray(rgb.astype(np.uint8), "RGB").save(target)


def to_8_bits(samples):
    return ((samples.astype(np.int64) * 255 + 32767) // 65535).astype(np.uint8)


def over_white(samples16, alpha16):
    s, a = samples16.astype(np.int64), alpha16.astype(np.int64)
    return (s * a + 65535 * (65535 - a) + 32767) // 65535


def sample_reference(source, target):
    """The readers' rules applied to the samples as Pillow gives them: 16-bit grey rounded to 8 bits,
    a palette's 16-bit entries rounded (entries all below 256 taken as 8-bit), unassociated alpha over
    white at 16 bits. libtiff's RGBA reader truncates the first two and premultiplies the third."""
    picture = Image.open(source)
    if picture.mode.startswith("I;16"):
        grey = to_8_bits(np.asarray(picture).astype(np.int64))
        rgb = np.stack([grey] * 3, axis=2)
    elif picture.mode == "P":
        index = np.asarray(picture).astype(np.int64)
        colormap = np.array(picture.tag_v2[320], np.int64).reshape(3, -1)
        if colormap.max() < 256:
            colormap *= 257
        rgb = np.stack([to_8_bits(colormap[c][index]) for c in range(3)], axis=2)
    elif picture.mode == "RGBA":
        rgba = np.asarray(picture).astype(np.int64) * 257
        rgb = np.stack([to_8_bits(over_white(rgba[:, :, c], rgba[:, :, 3])) for c in range(3)], axis=2)
    else:
        raise ValueError(picture.mode)
    Image.fromarray(rgb, "RGB").save(target)


def jpeg_reference(source, target, orientation=1):
    """libjpeg's own decoder (djpeg), turned as the EXIF orientation says (Pillow's rule)."""
    picture = Image.open(io.BytesIO(run("djpeg", "-pnm", source).stdout)).convert("RGB")
    exif = Image.Exif()
    exif[0x0112] = orientation
    picture.info["exif"] = exif.tobytes()
    picture.getexif()[0x0112] = orientation
    Image.fromarray(np.asarray(turned(picture, orientation))).save(target)


def turned(picture, orientation):
    method = {2: Image.FLIP_LEFT_RIGHT, 3: Image.ROTATE_180, 4: Image.FLIP_TOP_BOTTOM, 5: Image.TRANSPOSE,
              6: Image.ROTATE_270, 7: Image.TRANSVERSE, 8: Image.ROTATE_90}.get(orientation)
    return picture.transpose(method) if method is not None else picture


def tiff(name, source, *tiffcp_options, reference=True, by_samples=False):
    target = HERE / (name + ".tif")
    if tiffcp_options:
        run("tiffcp", *tiffcp_options, source, target)
    else:
        shutil.copyfile(source, target)
    if by_samples:
        sample_reference(target, HERE / (name + ".png"))
    elif reference:
        tiff_reference(target, HERE / (name + ".png"))
    return target


def with_exif(jpeg_bytes, orientation, dpi=None):
    """The JPEG with an APP1 EXIF marker after SOI: IFD0 with the orientation (and a resolution)."""
    entries = [(0x0112, 3, 1, struct.pack("<HH", orientation, 0))]
    extra = b""
    if dpi is not None:
        offset = 8 + 2 + 12 * 3 + 4
        entries.append((0x011A, 5, 1, struct.pack("<I", offset)))
        entries.append((0x0128, 3, 1, struct.pack("<HH", 2, 0)))
        extra = struct.pack("<II", dpi, 1)
    ifd = struct.pack("<H", len(entries)) + b"".join(struct.pack("<HHI", t, k, n) + v for t, k, n, v in entries)
    body = b"Exif\0\0" + b"II*\0" + struct.pack("<I", 8) + ifd + struct.pack("<I", 0) + extra
    app1 = b"\xFF\xE1" + struct.pack(">H", len(body) + 2) + body
    return jpeg_bytes[:2] + app1 + jpeg_bytes[2:]


def main(shared):
    TIFF = shared / "tiffsuite"
    JPEG = shared / "jpegsuite"
    for stale in list(HERE.glob("*.tif")) + list(HERE.glob("*.jpg")) + list(HERE.glob("*.png")):
        stale.unlink()
    # TIFF: the suite's own files, then variants of them.
    bilevel = TIFF / "miniswhite-1c-1b.tiff"
    tiff("bilevel-miniswhite", bilevel)
    for compression in ["g3", "g4", "packbits", "none", "lzw"]:
        tiff("bilevel-" + compression, bilevel, "-c", compression)
    black = WORK / "minisblack.tif"
    Image.open(TIFF / "miniswhite-1c-1b.pbm").convert("1").save(black)  # Pillow writes min-is-black
    tiff("bilevel-minisblack-g4", black, "-c", "g4")
    grey = TIFF / "minisblack-1c-8b.tiff"
    tiff("grey-8", grey)
    tiff("grey-8-deflate-predictor", grey, "-c", "zip:2")
    tiff("grey-8-tiles-bigendian", grey, "-t", "-w", "64", "-l", "32", "-B")
    tiff("grey-8-bigtiff", grey, "-8", "-c", "lzw")
    tiff("grey-16", TIFF / "minisblack-1c-16b.tiff", by_samples=True)
    tiff("grey-alpha-premultiplied", TIFF / "minisblack-2c-8b-alpha.tiff")
    tiff("palette-4", TIFF / "palette-1c-4b.tiff", by_samples=True)
    tiff("palette-8", TIFF / "palette-1c-8b.tiff", "-c", "lzw", by_samples=True)
    tiff("rgb-8-lzw-tiles", TIFF / "rgb-3c-8b.tiff", "-c", "lzw", "-t", "-w", "48", "-l", "48")
    tiff("rgb-16", TIFF / "rgb-3c-16b.tiff", "-c", "zip")
    tiff("jpeg-in-tiff-tiles", TIFF / "quad-tile.jpg.tiff")
    rgba = WORK / "rgba.png.tif"
    picture = np.asarray(Image.open(TIFF / "rgb-3c-8b.ppm").convert("RGBA")).copy()
    picture[:, :, 3] = np.add.outer(np.arange(picture.shape[0]) * 3, np.arange(picture.shape[1])) % 256
    Image.fromarray(picture, "RGBA").save(rgba)  # Pillow writes unassociated alpha
    tiff("rgba-unassociated", rgba, "-c", "lzw", by_samples=True)
    # Two pages: the bilevel picture, then the grey one.
    run("tiffcp", bilevel, grey, HERE / "pages.tif")
    run("tiffcp", str(HERE / "pages.tif") + ",1", WORK / "page-2.tif")
    tiff_reference(WORK / "page-2.tif", HERE / "pages-2.png")
    # Turned a quarter clockwise to be shown (orientation 6); a resolution stated per centimetre.
    turned_tif = tiff("rgb-orientation-6", TIFF / "rgb-3c-8b.tiff", "-c", "lzw", reference=False)
    run("tiffset", "-s", "274", "6", turned_tif)
    turned(Image.open(TIFF / "rgb-3c-8b.ppm").convert("RGB"), 6).save(HERE / "rgb-orientation-6.png")
    cm = tiff("resolution-cm", grey, "-c", "lzw", reference=False)
    run("tiffset", "-s", "296", "3", cm)
    run("tiffset", "-s", "282", "118.110236", cm)

    # JPEG: the suite's own, then variants written by cjpeg and jpegtran from a small crop.
    for name, source in [("baseline", "testorig.jpg"), ("arithmetic", "testimgari.jpg")]:
        shutil.copyfile(JPEG / source, HERE / (name + ".jpg"))
        jpeg_reference(HERE / (name + ".jpg"), HERE / (name + ".png"))
    shutil.copyfile(JPEG / "monkey12.jpg", HERE / "twelve-bit.jpg")
    crop = WORK / "crop.ppm"
    Image.open(JPEG / "testorig.ppm").crop((40, 30, 101, 75)).save(crop)  # 61 x 45: no side a block's
    for name, options in [("progressive", ["-progressive"]), ("grey", ["-grayscale"]),
                          ("restarts-444", ["-restart", "1", "-sample", "1x1"]), ("small", [])]:
        (HERE / (name + ".jpg")).write_bytes(run("cjpeg", *options, crop).stdout)
        if name != "small":
            jpeg_reference(HERE / (name + ".jpg"), HERE / (name + ".png"))
    small = (HERE / "small.jpg").read_bytes()
    (HERE / "small.jpg").unlink()
    for orientation in range(1, 9):
        name = "exif-orientation-%d" % orientation
        (HERE / (name + ".jpg")).write_bytes(with_exif(small, orientation))
        jpeg_reference(HERE / (name + ".jpg"), HERE / (name + ".png"), orientation)
    # jpegtran turns the stored pixels a quarter anticlockwise; EXIF 6 says to turn them back.
    stored = run("jpegtran", "-rotate", "270", "-trim", stdin=None, input=small).stdout
    (HERE / "jpegtran-turned-exif-6.jpg").write_bytes(with_exif(stored, 6))
    jpeg_reference(HERE / "jpegtran-turned-exif-6.jpg", HERE / "jpegtran-turned-exif-6.png", 6)
    cmyk = Image.open(crop).convert("CMYK")
    cmyk.save(HERE / "cmyk-adobe.jpg", quality=95)
    jpeg_reference(HERE / "cmyk-adobe.jpg", HERE / "cmyk-adobe.png")
    Image.open(crop).save(HERE / "jfif-300dpi.jpg", dpi=(300, 300))
    (HERE / "exif-600dpi.jpg").write_bytes(with_exif(small, 1, dpi=600))


if __name__ == "__main__":
    main(pathlib.Path(sys.argv[1]))
