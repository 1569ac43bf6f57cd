#!/usr/bin/env python3
"""Fails on a text asked for by a bare number in the client's code: `TT(1811)`, `TF(1811, ...)` or a TextId made
from a number outside the generated src/core/app/TextIds.h. Ids that come from data stay variables.

    texts_by_name_test.py <repository root>
"""
import os
import re
import sys

BARE = re.compile(r"\b(?:TT|TF)\(\s*\d|\bTextId\s*[{(]\s*\d")
GENERATED = os.path.join("src", "core", "app", "TextIds.h")


def main():
    root = os.path.abspath(sys.argv[1])
    faults = []
    for folder in ("src", "tests"):
        for base, _, files in os.walk(os.path.join(root, folder)):
            for name in files:
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(base, name)
                rel = os.path.relpath(path, root)
                if rel == GENERATED:
                    continue
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        code = re.sub(r'"(?:[^"\\]|\\.)*"', '""', line.split("//")[0])
                        if BARE.search(code):
                            faults.append(f"{rel}:{number}: {line.strip()}")
    for fault in faults:
        print(f"{fault}\n    a text asked for by number; name it in tools/texts/ and use its txt:: constant")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
