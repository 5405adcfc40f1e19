#!/usr/bin/env python3
"""Checks that each part of the program includes only the parts beneath it.

The table below follows the libraries' link graph (the CMakeLists): a part
may include its own headers and those of the libraries it links, directly or
through another. The libraries without widgets (platform, rimbrel, lanpost,
document, display, comm, editor/core) never include ui/, a widgets/ folder,
the editor or the frames, nor a header of Qt's widget module. The dialogs in
comm/widgets and display/widgets never include the editor or the frames.

    check_includes.py --root DIR --group core|widgets [--qt-widgets-dir DIR]

Prints file:line of every include that breaks the rule and exits 1 if any does.
"""

from __future__ import annotations

import argparse
import os
import re
import sys
from pathlib import Path

# The parts, longest folder first so that comm/widgets wins over comm.
PARTS = (
    "platform/qt", "display/widgets", "comm/widgets",
    "editor/core", "editor/model", "editor/widgets", "editor/app",
    "platform", "rimbrel", "lanpost", "document", "display", "comm", "ui", "frames", "editor",
)

# What each part may include besides itself.
CORE = {
    "platform": {"platform"},
    "platform/qt": {"platform"},
    "rimbrel": set(),
    "lanpost": {"platform"},
    # lanpost/FirmwareHead.h is header-only, shared by the serial side.
    "document": {"platform", "lanpost"},
    "display": {"document", "platform", "lanpost", "rimbrel"},
    "comm": {"document", "platform", "lanpost"},
    "editor/core": {"document", "platform", "lanpost"},
}
BELOW_WIDGETS = {"platform", "platform/qt", "rimbrel", "lanpost", "document", "display", "ui"}
WIDGETS = {
    "ui": set(),
    "display/widgets": BELOW_WIDGETS,
    "comm/widgets": BELOW_WIDGETS | {"comm"},
    "editor/model": BELOW_WIDGETS | {"editor/core", "editor/widgets"},
    "editor/widgets": BELOW_WIDGETS | {"editor/core", "editor/model"},
    "frames": BELOW_WIDGETS | {"display/widgets", "editor/core", "editor/model", "editor/widgets"},
}
GROUPS = {"core": CORE, "widgets": WIDGETS}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
SOURCE_SUFFIXES = (".h", ".cpp", ".c")


def part_of(relative: str) -> str | None:
    for part in PARTS:
        if relative == part or relative.startswith(part + "/"):
            return part
    return None


def resolve(root: Path, source: Path, bracket: str, name: str) -> Path | None:
    """The project file an include names: beside the including file (quoted
    includes only), then from the project root."""
    candidates = [source.parent / name] if bracket == '"' else []
    candidates.append(root / name)
    for candidate in candidates:
        candidate = Path(os.path.normpath(candidate))
        if candidate.is_file():
            return candidate
    return None


def is_widgets_header(name: str, qt_widgets_dir: Path | None) -> bool:
    if name.startswith("QtWidgets/") or name == "QtWidgets":
        return True
    return qt_widgets_dir is not None and "/" not in name and (qt_widgets_dir / name).is_file()


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", type=Path, default=Path(__file__).resolve().parents[2])
    parser.add_argument("--group", choices=sorted(GROUPS), required=True)
    parser.add_argument("--qt-widgets-dir", default="", help="Qt's QtWidgets include folder")
    args = parser.parse_args()
    root = args.root.resolve()
    rules = GROUPS[args.group]
    qt_widgets_dir = Path(args.qt_widgets_dir) if args.qt_widgets_dir and Path(args.qt_widgets_dir).is_dir() else None

    faults = []
    checked = 0
    for part in sorted(rules):
        for dirpath, dirnames, filenames in os.walk(root / part):
            here = Path(dirpath)
            # A deeper part (comm/widgets inside comm) is checked by its own rule.
            dirnames[:] = sorted(d for d in dirnames if part_of((here / d).relative_to(root).as_posix()) == part)
            for filename in sorted(filenames):
                if not filename.endswith(SOURCE_SUFFIXES):
                    continue
                source = here / filename
                relative = source.relative_to(root).as_posix()
                checked += 1
                with open(source, encoding="utf-8", errors="replace") as stream:
                    for number, line in enumerate(stream, start=1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        bracket, name = match.groups()
                        where = f"{relative}:{number}"
                        if part in CORE and bracket == "<" and is_widgets_header(name, qt_widgets_dir):
                            faults.append(f"{where}: {part} has no widgets but includes <{name}>")
                            continue
                        target = resolve(root, source, bracket, name)
                        if target is None or not target.is_relative_to(root):
                            continue
                        target_part = part_of(target.relative_to(root).as_posix())
                        if target_part is None or target_part == part or target_part in rules[part]:
                            continue
                        faults.append(f"{where}: {part} may not include {target.relative_to(root).as_posix()}"
                                      f" ({target_part}); it may include "
                                      + (", ".join(sorted(rules[part])) or "only itself"))
    for fault in faults:
        print(fault)
    if checked == 0:
        print(f"no sources found under {root}")
        return 1
    print(f"{checked} files of the {args.group} parts checked, {len(faults)} include(s) against the layering")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
