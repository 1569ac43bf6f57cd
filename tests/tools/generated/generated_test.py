#!/usr/bin/env python3
"""Fails when a generated file differs from what its generator writes: the layouts, the node-name headers, the
text tables and their name header, the data tables and the world map field. The generators run on a copy of
tools/ and res/, so the checkout is never written.

    generated_test.py <repository root>
"""
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

GENERATED_SOURCES = [os.path.join("src", "core", "app", "TextIds.h"), os.path.join("src", "ui", "layout_nodes"),
                     os.path.join("src", "core", "data", "TableRows.h"), os.path.join("src", "core", "data", "TableRows.cpp")]


def generators(root):
    tools = os.path.join(root, "tools")
    layouts = sorted(f for f in os.listdir(tools) if f.startswith("gen_") and f.endswith("_layouts.py"))
    # Data first: the layout generators read picture sizes and tables; the node names come from the layouts.
    return ["gen_data.py", "gen_texts.py", "gen_worldmap.py"] + layouts + ["gen_layout_nodes.py"]


def differing(a, b, rel=""):
    out = []
    cmp = filecmp.dircmp(os.path.join(a, rel), os.path.join(b, rel))
    out += [os.path.join(rel, f) for f in cmp.diff_files + cmp.left_only + cmp.right_only]
    for sub in cmp.common_dirs:
        out += differing(a, b, os.path.join(rel, sub))
    return out


def main():
    root = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as tmp:
        shutil.copytree(os.path.join(root, "tools"), os.path.join(tmp, "tools"))
        shutil.copytree(os.path.join(root, "res"), os.path.join(tmp, "res"))
        for rel in GENERATED_SOURCES:
            src, dst = os.path.join(root, rel), os.path.join(tmp, rel)
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            (shutil.copytree if os.path.isdir(src) else shutil.copy)(src, dst)
        for gen in generators(root):
            run = subprocess.run([sys.executable, os.path.join("tools", gen)], cwd=tmp, capture_output=True, text=True)
            if run.returncode != 0:
                print(f"tools/{gen} failed:\n{run.stdout}{run.stderr}")
                return 1
        faults = [os.path.join("res", f) for f in differing(os.path.join(root, "res"), os.path.join(tmp, "res"))
                  if not f.startswith("art" + os.sep)]
        for rel in GENERATED_SOURCES:
            a, b = os.path.join(root, rel), os.path.join(tmp, rel)
            if os.path.isdir(a):
                faults += [os.path.join(rel, f) for f in differing(a, b)]
            elif not filecmp.cmp(a, b, shallow=False):
                faults.append(rel)
    for f in faults:
        print(f"{f}: differs from what its generator writes; run the generators (README) and commit the result")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
