#!/usr/bin/python3
"""Every file of libtiff's and libjpeg-turbo's test pictures (and of tests/data/scans) through the
readers, each against the library's own decoder under the readers' rules (the references of
tests/data/scans/make.py): a table of each file's outcome, then the counts of pictures read equal,
read different, refused with a message, and crashed or hung (10 s).

    /usr/bin/python3 scripts/read_suites.py [FOLDER ...]   (default: tests/data/scans; name the
    folders of libtiff's and libjpeg-turbo's test pictures to run those)

Needs a build (build/bin/decode_picture), libtiff-tools, libjpeg-turbo-progs, Pillow and numpy.
Not part of the test suite: the libraries' own suites are not in the clone."""
import pathlib
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "data" / "scans"))
import make  # noqa: E402  (the references)

DECODE = ROOT / "build" / "bin" / "decode_picture"
WORK = pathlib.Path(tempfile.mkdtemp())


def reference(path, target):
    """The pixels the readers must give, or None when no other decoder reads the file."""
    kind = path.read_bytes()[:4]
    try:
        if kind[:2] in (b"II", b"MM"):
            try:
                picture = Image.open(path)
                mode, tags = picture.mode, picture.tag_v2
            except Exception:  # Pillow does not read every kind; libtiff's decoder still does
                mode, tags = "", {}
            unassociated = tags.get(338) in (2, (2,))
            orientation = tags.get(274, 1)
            if orientation != 1:  # the stored pixels' reference, turned as Pillow turns them
                stored = WORK / "stored.tif"
                stored.write_bytes(path.read_bytes())
                subprocess.run(["tiffset", "-s", "274", "1", stored], check=True, capture_output=True)
                reference(stored, target)
                Image.fromarray(np.asarray(make.turned(Image.open(target), orientation))).save(target)
            elif mode.startswith("I;16") or mode == "P" or (mode == "RGBA" and unassociated):
                make.sample_reference(path, target)
            else:
                make.tiff_reference(path, target)
        elif kind[:2] == b"\xff\xd8":
            orientation = Image.open(path).getexif().get(0x0112, 1)
            make.jpeg_reference(path, target, orientation)
        elif kind == b"\x89PNG" and path.read_bytes()[24] == 16:
            return None  # Pillow truncates 16-bit colour; tests/PngSuiteTest.cpp holds these against libpng
        elif kind[:2] == b"BM" or kind == b"\x89PNG":
            picture = Image.open(path)
            if picture.mode.startswith("I;16") or picture.mode == "I":
                Image.fromarray(np.stack([make.to_8_bits(np.asarray(picture))] * 3, axis=2)).save(target)
            else:
                picture.convert("RGB").save(target)
        else:
            return None
    except Exception:  # the other decoder refuses it too
        return None
    return target


def outcome(path):
    out = WORK / "mine.png"
    try:
        run = subprocess.run([DECODE, path, out], capture_output=True, text=True, timeout=10)
    except subprocess.TimeoutExpired:
        return "hung", ""
    if run.returncode == 1:
        return "refused", run.stdout.strip().removeprefix("refused: ")
    if run.returncode != 0:
        return "crashed", "exit %d %s" % (run.returncode, run.stderr.strip()[:80])
    if run.stderr:
        return "crashed", "printed: " + run.stderr.strip()[:80]
    expected = reference(path, WORK / "expected.png")
    if expected is None:
        return "read, no reference", run.stdout.strip()
    mine, theirs = np.asarray(Image.open(out)), np.asarray(Image.open(expected).convert("RGB"))
    if mine.shape == theirs.shape and (mine == theirs).all():
        return "read equal", run.stdout.strip()
    differ = int((mine != theirs).any(axis=-1).sum()) if mine.shape == theirs.shape else -1
    return "read different", "%s; %d pixels differ" % (run.stdout.strip(), differ)


def main():
    folders = [pathlib.Path(f) for f in sys.argv[1:]] or [ROOT / "tests" / "data" / "scans"]
    counts = {}
    for folder in folders:
        for path in sorted(p for p in folder.iterdir() if p.is_file()):
            result, detail = outcome(path)
            counts[result] = counts.get(result, 0) + 1
            print("| %s | %s | %s |" % (path.relative_to(folder.parent), result, detail))
    print()
    for result in ["read equal", "read different", "read, no reference", "refused", "crashed", "hung"]:
        print("%s: %d" % (result, counts.get(result, 0)))


if __name__ == "__main__":
    main()
