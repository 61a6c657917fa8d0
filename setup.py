"""Builds daljice's compiled kernel with the project's CMake build (see pyproject.toml).

The kernel is built for the interpreter that runs pip, in build-python/ beside the clone's own
build/, and copied into the package; nothing else of the project is built.
"""
import os
import pathlib
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        # pip shows what a build prints only under -v: then every step of the minute or two the
        # kernel takes is in view, and a plain `pip install` stays quiet.
        print(f"daljice: configuring the kernel's CMake build in {build}", flush=True)
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                        "-DDALJICE_REQUIRE_TESTS=OFF", "-DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON",
                        f"-DPython3_EXECUTABLE={sys.executable}"], check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(os.cpu_count() or 1))
        print(f"daljice: building the kernel with {jobs} jobs", flush=True)
        subprocess.run(["cmake", "--build", str(build), "-j", jobs, "--target", "_daljice"], check=True)
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        built = next((build / "python" / "daljice").glob("_daljice*.so"))
        self.copy_file(str(built), str(target))


setup(
    ext_modules=[Extension("daljice._daljice", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": "build-python"}},
)
