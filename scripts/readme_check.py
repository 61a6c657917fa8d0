#!/usr/bin/python3
"""Runs the README's commands as a newcomer pastes them: every `sh` block (and every `python`
block) in order, in a fresh clone of this checkout, with the programs of this checkout's build/
on the path. A block fails the check when it exits non-zero.

    /usr/bin/python3 scripts/readme_check.py [--build DIR]      (DIR default: build)

A marker on the line before a block's fence changes what is done with it:
  <!-- readme-check: skip (why) -->            not run (a package install, a display); counted
  <!-- readme-check: python, needs MODULE -->  a python block run only where MODULE imports
Plain ``` blocks are shown text (a synopsis, a sample of output) and are not run. Each block runs
on its own: `bash -euo pipefail` for sh, /usr/bin/python3 with the build's Python module on its
path for python, in the clone's top folder.
"""
import argparse
import os
import pathlib
import re
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
MARKER = re.compile(r"<!--\s*readme-check:\s*(.*?)\s*-->")


def blocks(text):
    """(line, language, marker, code) of each fenced block, in order."""
    lines = text.split("\n")
    found, i = [], 0
    while i < len(lines):
        fence = re.match(r"^```(\w*)\s*$", lines[i])
        if not fence:
            i += 1
            continue
        marker = MARKER.search(lines[i - 1]) if i > 0 else None
        end = next(j for j in range(i + 1, len(lines)) if lines[j].startswith("```"))
        found.append((i + 1, fence.group(1), marker.group(1) if marker else "", "\n".join(lines[i + 1:end])))
        i = end + 1
    return found


def importable(module):
    return subprocess.run(["/usr/bin/python3", "-c", f"import {module}"], capture_output=True).returncode == 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    build = (ROOT / parser.parse_args().build).resolve()
    if not (build / "bin" / "razpoznaj").exists():
        sys.exit(f"readme_check: no {build}/bin/razpoznaj: build first (bash scripts/setup.sh)")
    ran = skipped = 0
    with tempfile.TemporaryDirectory() as work:
        clone = pathlib.Path(work) / "clone"
        subprocess.run(["git", "clone", "-q", str(ROOT), str(clone)], check=True)
        # The clone uses this checkout's build, as if its own set-up had made it.
        (clone / "build").symlink_to(build)
        env = dict(os.environ, PATH=f"{clone / 'build' / 'bin'}:{os.environ['PATH']}",
                   PYTHONPATH=str(clone / "build" / "python"), QT_QPA_PLATFORM="offscreen")
        for line, language, marker, code in blocks((clone / "README.md").read_text()):
            if language not in ("sh", "python"):
                continue
            where = f"README.md:{line}"
            if marker.startswith("skip"):
                print(f"readme_check: {where}: skipped {marker[4:].strip()}")
                skipped += 1
                continue
            needs = re.search(r"needs (\w+)", marker)
            if needs and not importable(needs.group(1)):
                print(f"readme_check: {where}: skipped (needs {needs.group(1)}, not installed)")
                skipped += 1
                continue
            command = ["bash", "-euo", "pipefail", "-c", code] if language == "sh" else ["/usr/bin/python3", "-c", code]
            result = subprocess.run(command, cwd=clone, env=env, capture_output=True, text=True, timeout=600)
            if result.returncode != 0:
                sys.stderr.write(f"readme_check: {where}: the {language} block failed (status {result.returncode}):\n"
                                 f"{code}\n--- stdout\n{result.stdout}--- stderr\n{result.stderr}")
                sys.exit(1)
            ran += 1
    print(f"readme_check: {ran} blocks ran as pasted, {skipped} skipped")


if __name__ == "__main__":
    main()
