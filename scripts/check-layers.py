#!/usr/bin/env python3
"""Checks the door's layering: every #include "<folder>/..." in src/ must name its own
folder or a library that the folder's library links (directly or through another one).

The links are read from the build: src/<folder>/CMakeLists.txt says
plim_library(<folder> plim_<dep>...), and src/CMakeLists.txt what the door program links.
The link step catches only out-of-line calls, so an upward use inside a header or an
inline function compiles unless this check refuses the include. On top of the links:
  - the terminal branch (the caller's and the sysop's I/O) and the BBS-files branch
    (msgbase, bbsdata) never reach each other: they meet in doorenv and above;
  - the door program does not link the fixture BBS builder;
  - no POSIX header (<unistd.h>, <fcntl.h>, <termios.h>) is included above src/platform.

Usage: scripts/check-layers.py [SOURCE_DIR]   (default: the checkout this script is in)
Exits 0 when all is well, 1 with one line per offence otherwise.
"""
import pathlib
import re
import sys

# Pairs of folders on separate branches: neither may link or include the other.
SEPARATE_BRANCHES = [("terminal", "msgbase"), ("terminal", "bbsdata")]
# Libraries the door program must not contain.
NOT_IN_THE_DOOR = ["fixture"]
POSIX_HEADERS = ["unistd.h", "fcntl.h", "termios.h"]
BOTTOM = "platform"

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
LIBRARY = re.compile(r"plim_library\(\s*(\w+)([^)]*)\)")
DOOR_LINKS = re.compile(r"target_link_libraries\(\s*plim\s+(?:PRIVATE|PUBLIC)?([^)]*)\)")


def links_of(words):
    return [w[len("plim_"):] for w in words.split() if w.startswith("plim_")]


def read_links(src):
    """{folder: [folders it links directly]} from every src/<folder>/CMakeLists.txt."""
    links = {}
    for cmake in sorted(src.glob("*/CMakeLists.txt")):
        m = LIBRARY.search(cmake.read_text())
        if not m:
            continue
        if m.group(1) != cmake.parent.name:
            sys.exit(f"{cmake}: plim_library({m.group(1)}) in folder {cmake.parent.name}")
        links[m.group(1)] = links_of(m.group(2))
    return links


def reachable(links, start):
    seen, todo = set(), list(links.get(start, []))
    while todo:
        lib = todo.pop()
        if lib not in seen:
            seen.add(lib)
            todo.extend(links.get(lib, []))
    return seen


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    src = root / "src"
    links = read_links(src)
    reach = {lib: reachable(links, lib) for lib in links}
    door = set()
    door_cmake = (src / "CMakeLists.txt").read_text()
    for m in DOOR_LINKS.finditer(door_cmake):
        for lib in links_of(m.group(1)):
            door |= {lib} | reach.get(lib, set())

    problems = []
    for lib, below in sorted(reach.items()):
        if lib in below:
            problems.append(f"src/{lib}/CMakeLists.txt: {lib} links itself through {', '.join(sorted(links[lib]))}")
    for a, b in SEPARATE_BRANCHES:
        for x, y in ((a, b), (b, a)):
            if y in reach.get(x, set()):
                problems.append(f"src/{x}/CMakeLists.txt: {x} links {y}, but they are separate branches")
    for lib in NOT_IN_THE_DOOR:
        if lib in door:
            problems.append(f"src/CMakeLists.txt: the door program links {lib}")

    folders = set(links)
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        rel = path.relative_to(src)
        here = rel.parts[0] if len(rel.parts) > 1 else None  # None: src/main.cpp, the door program
        allowed = ({here} | reach[here]) if here else door
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            kind, name = m.groups()
            if kind == "<":
                if name in POSIX_HEADERS and here != BOTTOM:
                    problems.append(f"src/{rel}:{number}: <{name}> above src/{BOTTOM}")
                continue
            target = name.split("/")[0]
            if "/" not in name or target not in folders or target in allowed:
                continue
            who = f"{here} links only {', '.join(sorted(reach[here])) or 'nothing'}" if here else \
                "the door program links only " + ", ".join(sorted(door))
            problems.append(f"src/{rel}:{number}: includes {name}, but {who}")

    for p in problems:
        print(p)
    if problems:
        print(f"check-layers: {len(problems)} include(s) or link(s) against the layer order")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
