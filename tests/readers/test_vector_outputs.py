"""razpoznaj's SVG and DXF files read back by real readers: ezdxf (python3-ezdxf) reads the DXF,
rsvg-convert (librsvg2-bin) renders the SVG, and both must show the segments of the JSON."""
import json
import os
import pathlib
import subprocess

import ezdxf
import numpy as np
import pytest
from PIL import Image, ImageDraw

PICTURES = pathlib.Path(os.environ.get("DALJICE_BENCH_PICTURES",
                                       pathlib.Path(__file__).resolve().parents[2] / "bench" / "pictures"))
RAZPOZNAJ = os.environ.get("RAZPOZNAJ", "razpoznaj")

CASES = [("b_cross.bmp", []), ("c_eight.bmp", []), ("e_floorplan.bmp", ["--drawing"])]


def run(*arguments, cwd):
    out = subprocess.run([RAZPOZNAJ, *map(str, arguments)], capture_output=True, text=True, cwd=cwd, check=True)
    return out


def segments_of(result):
    return np.array([s["start"] + s["end"] for s in result["segments"]], np.float64).reshape(-1, 4)


@pytest.mark.parametrize("name, options", CASES, ids=[c[0] for c in CASES])
def test_the_dxf_holds_every_segment_upright_and_scaled(tmp_path, name, options):
    picture = PICTURES / name
    # The stroke engine has no averaged lines: --with-lines is refused beside it.
    with_lines = [] if "--drawing" in options else ["--with-lines"]
    result = json.loads(run("--json", *options, "--dxf", "out.dxf", "--scale", "0.25", "--units", "mm",
                            *with_lines, picture, cwd=tmp_path).stdout)
    doc = ezdxf.readfile(tmp_path / "out.dxf")
    assert doc.header["$INSUNITS"] == 4
    # Under --drawing the segments go on their pens' layers (a black drawing), else on SEGMENTS.
    layers = {"THIN", "MEDIUM", "THICK"} if "--drawing" in options else {"SEGMENTS"}
    assert {layer.dxf.name for layer in doc.layers} - {"0", "Defpoints", "LINES"} <= layers
    assert "LINES" in {layer.dxf.name for layer in doc.layers}
    found = [(e.dxf.start, e.dxf.end) for e in doc.modelspace().query("LINE") if e.dxf.layer in layers]
    back = np.array([[s.x / 0.25, result["height"] - 1 - s.y / 0.25, e.x / 0.25, result["height"] - 1 - e.y / 0.25]
                     for s, e in found]).reshape(-1, 4)
    # The JSON gives the refined ends of --drawing to 0.01 px; the DXF holds them whole.
    np.testing.assert_allclose(back, segments_of(result), rtol=0, atol=(0.005 if "--drawing" in options else 0) + 1e-9)
    lines = doc.modelspace().query("LINE[layer=='LINES']")
    assert (0 < len(lines) <= len(result["lines"])) if with_lines else len(lines) == 0
    # The header's extent is the box of what is drawn, so a CAD program opens zoomed to it.
    ends = np.array([(p.x, p.y) for e in doc.modelspace().query("LINE") for p in (e.dxf.start, e.dxf.end)])
    np.testing.assert_allclose([*doc.header["$EXTMIN"][:2], *doc.header["$EXTMAX"][:2]],
                               [*ends.min(0), *ends.max(0)], rtol=0, atol=1e-9)
    assert not doc.audit().has_errors


@pytest.mark.parametrize("name, options", CASES, ids=[c[0] for c in CASES])
def test_the_rendered_svg_is_dark_on_the_segments_only(tmp_path, name, options):
    picture = PICTURES / name
    result = json.loads(run("--json", *options, "--svg", "out.svg", picture, cwd=tmp_path).stdout)
    subprocess.run(["rsvg-convert", "-b", "white", "-o", tmp_path / "out.png", tmp_path / "out.svg"], check=True)
    rendered = np.asarray(Image.open(tmp_path / "out.png").convert("L"))
    assert rendered.shape == (result["height"], result["width"])
    segments = segments_of(result)
    ys, xs = np.nonzero(rendered < 128)
    # Each dark pixel's distance to the nearest segment: within the stroke's half width (under
    # --drawing the width the JSON gives it, else one pixel) and the pixel's own half diagonal.
    widths = np.array([s.get("width", 1.0) for s in result["segments"]])
    p = np.stack([xs, ys], 1)[:, None, :].astype(float)
    a, b = segments[None, :, :2], segments[None, :, 2:]
    t = np.clip(np.sum((p - a) * (b - a), 2) / np.maximum(np.sum((b - a) ** 2, 2), 1e-12), 0, 1)
    beyond = np.linalg.norm(p - (a + t[..., None] * (b - a)), axis=2) - np.maximum(widths, 1)[None, :] / 2
    assert len(xs) > 0 and np.min(beyond, axis=1).max() <= 0.75
    # And every segment shows. A segment between real ends half a pixel off the centres inks two
    # pixels half each: the darker of those around its middle is inked more than half.
    for x0, y0, x1, y1 in segments:
        x, y = int(round((x0 + x1) / 2)), int(round((y0 + y1) / 2))
        assert rendered[max(y - 1, 0):y + 2, max(x - 1, 0):x + 2].min() < 128


def test_both_go_to_standard_output_and_batches_name_their_files(tmp_path):
    out = run("--dxf", "-", PICTURES / "b_cross.bmp", cwd=tmp_path)
    assert out.stdout.startswith("  0\nSECTION\n") and out.stdout.endswith("  0\nEOF\n")
    assert out.stderr.startswith("a=")  # the lists went to stderr
    run("--svg", "svg", "--dxf", "dxf", PICTURES / "a_vertical.bmp", PICTURES / "b_cross.bmp", cwd=tmp_path)
    assert sorted(p.name for p in (tmp_path / "svg").iterdir()) == ["a_vertical.svg", "b_cross.svg"]
    assert sorted(p.name for p in (tmp_path / "dxf").iterdir()) == ["a_vertical.dxf", "b_cross.dxf"]


def test_a_name_of_another_kind_is_refused(tmp_path):
    out = subprocess.run([RAZPOZNAJ, "--svg", "plan.png", PICTURES / "b_cross.bmp"], capture_output=True, text=True,
                         cwd=tmp_path)
    assert (out.returncode, out.stderr) == (
        2, "razpoznaj: --svg plan.png: only SVG drawings can be written (name the file .svg)\n")


def test_with_lines_is_refused_beside_the_stroke_engine(tmp_path):
    out = subprocess.run([RAZPOZNAJ, "--drawing", "--with-lines", "--dxf", "out.dxf", PICTURES / "b_cross.bmp"],
                         capture_output=True, text=True, cwd=tmp_path)
    assert out.returncode == 2 and "--with-lines" in out.stderr and "stroke engine" in out.stderr
    assert not (tmp_path / "out.dxf").exists()
    # The pass engine's lines are drawn.
    run("--drawing", "--passes", "2", "--with-lines", "--dxf", "out.dxf", PICTURES / "b_cross.bmp", cwd=tmp_path)
    assert len(ezdxf.readfile(tmp_path / "out.dxf").modelspace().query("LINE[layer=='LINES']")) > 0


def test_a_rooms_closed_outline_reads_back_as_one_closed_polyline(tmp_path):
    # A room of 5 px walls with a 2 px partition meeting one wall in a T, and a red 1 px line.
    picture = Image.new("RGB", (240, 180), "white")
    draw = ImageDraw.Draw(picture)
    draw.rectangle([40, 30, 200, 150], outline="black", width=5)
    draw.line([120, 32, 120, 148], fill="black", width=2)
    draw.line([20, 170, 220, 170], fill=(230, 0, 0), width=1)
    picture.save(tmp_path / "room.bmp")
    result = json.loads(run("--json", "--drawing", "--polylines", "--dxf", "room.dxf", "--svg", "room.svg",
                            "room.bmp", cwd=tmp_path).stdout)
    assert [(p["closed"], len(p["points"])) for p in result["polylines"]] == [(True, 4)]
    doc = ezdxf.readfile(tmp_path / "room.dxf")
    outlines = doc.modelspace().query("LWPOLYLINE")
    assert [(p.closed, len(p)) for p in outlines] == [(True, 4)]
    # The outline's corners are the JSON's, which gives them to 0.01 px.
    corners = np.array([[x, result["height"] - 1 - y] for x, y, *_ in outlines[0].get_points()])
    np.testing.assert_allclose(corners, result["polylines"][0]["points"], atol=0.005 + 1e-9)
    layers = {layer.dxf.name: layer for layer in doc.layers}
    assert outlines[0].dxf.layer == "THICK" and layers["THICK"].dxf.lineweight == 70
    lines = doc.modelspace().query("LINE")
    assert sorted(line.dxf.layer for line in lines) == ["MEDIUM", "RED"]  # 1, 2 and 5 px: three pens
    assert layers["RED"].dxf.color == 1
    assert not doc.audit().has_errors
    svg = (tmp_path / "room.svg").read_text()
    assert svg.count("<polygon ") == 1 and svg.count("<line ") == 2


def curves_picture(path):
    """A drawing of a circle, a door swing (a quarter arc and its leaf) and a line across the
    circle, 1 px black on white."""
    size = (240, 200)
    y, x = np.mgrid[0:size[1], 0:size[0]]
    ink = np.abs(np.hypot(x - 70, y - 100) - 45) <= 0.5
    swing = np.abs(np.hypot(x - 140, y - 170) - 80) <= 0.5
    ink |= swing & (x >= 140) & (y <= 170)
    ink |= (x == 140) & (y >= 90) & (y <= 170)
    ink |= (y == 100) & (x >= 10) & (x <= 130)
    Image.fromarray(np.where(ink, 0, 255).astype(np.uint8)).save(path)
    return path


def test_arcs_and_circles_are_in_the_dxf_upright_and_dark_in_the_svg(tmp_path):
    picture = curves_picture(tmp_path / "curves.png")
    result = json.loads(run("--json", "--drawing", "--arcs", "--dxf", "out.dxf", "--svg", "out.svg", "--scale", "0.5",
                            picture, cwd=tmp_path).stdout)
    assert len(result["circles"]) == 1 and len(result["arcs"]) == 1
    doc = ezdxf.readfile(tmp_path / "out.dxf")
    assert not doc.audit().has_errors
    h = result["height"]
    circles = doc.modelspace().query("CIRCLE[layer=='ARCS']")
    arcs = doc.modelspace().query("ARC[layer=='ARCS']")
    assert len(circles) == len(result["circles"]) and len(arcs) == len(result["arcs"])
    for entity, found in zip(circles, result["circles"]):
        np.testing.assert_allclose([entity.dxf.center.x / 0.5, h - 1 - entity.dxf.center.y / 0.5,
                                    entity.dxf.radius / 0.5], found["centre"] + [found["radius"]], atol=0.006)
    for entity, found in zip(arcs, result["arcs"]):
        # Counter-clockwise as seen in the picture is counter-clockwise in the DXF, Y upwards:
        # the same points at the ends.
        for angle, point in ((found["start"], entity.start_point), (found["end"], entity.end_point)):
            a = np.radians(angle)
            cx, cy = found["centre"]
            np.testing.assert_allclose([point.x / 0.5, h - 1 - point.y / 0.5],
                                       [cx + found["radius"] * np.cos(a), cy - found["radius"] * np.sin(a)],
                                       atol=0.02)
    # The quarter swing's ends: at the top of the leaf and on the line from the hinge.
    swing = result["arcs"][0]
    start = swing["start"] % 360
    assert abs(swing["radius"] - 80) <= 1 and min(start, 360 - start) <= 3 and abs(swing["end"] % 360 - 90) <= 3
    subprocess.run(["rsvg-convert", "-b", "white", "-o", tmp_path / "out.png", tmp_path / "out.svg"], check=True)
    rendered = np.asarray(Image.open(tmp_path / "out.png").convert("L"))
    curves = [(*c["centre"], c["radius"], 0.0, 360.0) for c in result["circles"]]
    curves += [(*a["centre"], a["radius"], a["start"], a["end"]) for a in result["arcs"]]
    for cx, cy, r, start, end in curves:
        for angle in np.radians(np.linspace(start, end, 24)[1:-1]):
            x, y = int(round(cx + r * np.cos(angle))), int(round(cy - r * np.sin(angle)))
            assert rendered[y - 1:y + 2, x - 1:x + 2].min() < 128
