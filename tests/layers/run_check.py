#!/usr/bin/env python3
"""Runs scripts/check-layers on a fixture tree and compares its exit status and output.

    run_check.py --script S --root TREE --exit N [--line TEXT ...] [--archives CXX AR]

The output (standard output, then standard error) must be exactly the --line texts, in order.
With --archives, each folder of TREE holding .cpp files is first compiled with CXX into
libveldo_<folder>.a in a temporary directory, which is passed to the checker as --libs.
Every command runs under a deadline.
"""

import argparse
import os
import subprocess
import sys
import tempfile

DEADLINE = 60


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--script", required=True)
    p.add_argument("--root", required=True)
    p.add_argument("--exit", type=int, required=True)
    p.add_argument("--line", action="append", default=[])
    p.add_argument("--archives", nargs=2, metavar=("CXX", "AR"))
    return p.parse_args()


def build_archives(root, cxx, ar, out):
    """Compiles each folder's .cpp files into libveldo_<folder>.a in out."""
    for entry in sorted(os.scandir(root), key=lambda e: e.name):
        if not entry.is_dir():
            continue
        sources = sorted(n for n in os.listdir(entry.path) if n.endswith(".cpp"))
        if not sources:
            continue
        objects = []
        for source in sources:
            obj = os.path.splitext(source)[0] + ".o"
            subprocess.run([cxx, "-std=c++20", "-O0", "-I", root, "-c",
                            os.path.join(entry.path, source), "-o", obj],
                           cwd=out, check=True, timeout=DEADLINE)
            objects.append(obj)
        subprocess.run([ar, "rcs", f"libveldo_{entry.name}.a"] + objects,
                       cwd=out, check=True, timeout=DEADLINE)


def run_check(args, libs):
    command = [sys.executable, args.script, "--root", args.root]
    if libs:
        command += ["--libs", libs]
    run = subprocess.run(command, capture_output=True, text=True, timeout=DEADLINE)
    return run.returncode, run.stdout.splitlines() + run.stderr.splitlines()


def main():
    args = parse_args()
    with tempfile.TemporaryDirectory(prefix="check-layers-") as scratch:
        libs = None
        if args.archives:
            build_archives(os.path.abspath(args.root), *args.archives, scratch)
            libs = scratch
        status, lines = run_check(args, libs)
    failures = []
    if status != args.exit:
        failures.append(f"exit status {status}, expected {args.exit}")
    if lines != args.line:
        failures.append("output differs; expected:\n  " + "\n  ".join(args.line))
    if failures:
        print("check-layers output:\n  " + "\n  ".join(lines))
        print("\n".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
