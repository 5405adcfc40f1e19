#!/usr/bin/env python3
"""Rewrite every quoted #include of the project's sources to its path from the
project root: "NkqFile.h" in document/ becomes "document/NkqFile.h",
"render/NDispData.h" in display/ becomes "display/render/NDispData.h".

Each include is resolved the way the compiler resolved it while the targets
still had one include folder per subsystem: first beside the including file,
then in those folders (FORMER_INCLUDE_DIRS below). A name found in more than
one of them is taken from CHOSEN, or reported and left alone. An include that
names no file of the tree (a generated ui_*.h, a header of Qt or the system
written in quotes) stays as it is.

The rewrite is idempotent, so it can be run again after other branches are
merged:

    python3 scripts/root-includes.py            # rewrite in place
    python3 scripts/root-includes.py --check    # list what would change, exit 1 if anything would

It exits with status 2 when an include was ambiguous or a rewritten path would
be found beside the including file before the project root.
"""

from __future__ import annotations

import argparse
import os
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

# The folders whose sources are rewritten.
SOURCE_FOLDERS = ("document", "display", "comm", "lanpost", "platform", "rimbrel", "ui",
                  "editor", "frames", "tests", "bench")
SOURCE_SUFFIXES = (".h", ".cpp")

# The include folders the targets had, test and fuzz targets included, with
# the project root among them. Order matters only for CHOSEN below: a name
# found in two of these folders is never resolved by order.
FORMER_INCLUDE_DIRS = (
    "",
    "document", "display", "display/widgets", "comm", "comm/widgets", "editor", "frames",
    "frames/richtext", "rimbrel",
    "tests/support", "tests/sim/ethernet", "tests/sim/serial", "tests/firmware", "tests/mainwin",
    "tests/preview", "tests/lanpost", "tests/fuzz/display",
)

# Names that two of those folders hold, resolved by hand: (including file or
# folder prefix, include as written) -> path from the root.
CHOSEN: dict[tuple[str, str], str] = {
}

INCLUDE = re.compile(r'^(\s*#\s*include\s*")([^"]+)(".*)$')


def is_generated(name: str) -> bool:
    base = os.path.basename(name)
    return base.startswith(("ui_", "moc_", "qrc_")) or base.endswith(".moc")


def sources() -> list[Path]:
    found = []
    for folder in SOURCE_FOLDERS:
        for dirpath, dirnames, filenames in os.walk(ROOT / folder):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith("build") and not d.endswith("_autogen"))
            for name in sorted(filenames):
                if name.endswith(SOURCE_SUFFIXES) and not is_generated(name):
                    found.append(Path(dirpath) / name)
    return found


def rel(path: Path) -> str:
    return path.relative_to(ROOT).as_posix()


def existing(path: Path) -> Path | None:
    path = Path(os.path.normpath(path))
    return path if path.is_file() else None


def chosen_for(including: str, name: str) -> str | None:
    best = None
    for (where, written), target in CHOSEN.items():
        if written == name and including.startswith(where) and (best is None or len(where) > len(best[0])):
            best = (where, target)
    return best[1] if best else None


def resolve(source: Path, name: str, problems: list[str], where: str) -> Path | None:
    """The file the compiler took for `#include "name"` in source, or None."""
    beside = existing(source.parent / name)
    if beside:
        return beside
    found = []
    for folder in FORMER_INCLUDE_DIRS:
        hit = existing(ROOT / folder / name)
        if hit and hit not in found:
            found.append(hit)
    if len(found) == 1:
        return found[0]
    if len(found) > 1:
        target = chosen_for(rel(source), name)
        if target:
            return ROOT / target
        problems.append(f"{where}: \"{name}\" is ambiguous: " + ", ".join(rel(f) for f in found)
                        + " (add it to CHOSEN)")
    return None


def rewrite(source: Path, problems: list[str]) -> str | None:
    """The new text of source, or None when nothing changes."""
    with open(source, encoding="utf-8", newline="") as stream:
        text = stream.read()
    lines = text.splitlines(keepends=True)
    changed = False
    for index, line in enumerate(lines):
        match = INCLUDE.match(line)
        if not match or is_generated(match.group(2)):
            continue
        name = match.group(2)
        where = f"{rel(source)}:{index + 1}"
        target = resolve(source, name, problems, where)
        if target is None or not target.is_relative_to(ROOT):
            continue
        new_name = rel(target)
        if new_name == name:
            continue
        # The compiler looks beside the including file first: the new name must
        # not find another file there.
        shadow = existing(source.parent / new_name)
        if shadow and shadow != target:
            problems.append(f"{where}: \"{new_name}\" would find {rel(shadow)} beside the file; left as \"{name}\"")
            continue
        lines[index] = match.group(1) + new_name + match.group(3) + line[len(line.rstrip("\r\n")):]
        changed = True
    return "".join(lines) if changed else None


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true", help="change nothing; list the files that would change")
    args = parser.parse_args()

    problems: list[str] = []
    changed = []
    for source in sources():
        new_text = rewrite(source, problems)
        if new_text is None:
            continue
        changed.append(rel(source))
        if not args.check:
            with open(source, "w", encoding="utf-8", newline="") as out:
                out.write(new_text)

    for name in changed:
        print(("would change " if args.check else "changed ") + name)
    print(f"{len(changed)} file(s) {'would change' if args.check else 'changed'}", file=sys.stderr)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        return 2
    return 1 if args.check and changed else 0


if __name__ == "__main__":
    sys.exit(main())
