#!/usr/bin/env python3
"""Checks the include edges between the folders of src/ against the table of HACKING.md's
layout section ("may include"), and that the calls going up the folders are the up-calls the
section names. Prints each include that breaks the table and exits 1; 0 when all is as written.
A subfolder of MVMON (MVMON/status) is a folder of its own; the type-only state headers the
console row names count as `console` wherever they are included from."""
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SECTION = "## How the code is laid out"


def layout_section():
    text = open(os.path.join(ROOT, "HACKING.md"), encoding="utf-8").read()
    start = text.index(SECTION)
    end = text.find("\n## ", start + len(SECTION))
    return text[start:end if end >= 0 else len(text)]


def allowed_edges(section):
    """{folder: set of folders it may include}, and the state headers."""
    edges, state_headers = {}, set()
    for line in section.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) < 3 or not re.fullmatch(r"`[A-Za-z/]+`", cells[0]):
            continue
        folder = cells[0].strip("`")
        names = re.findall(r"`([^`]+)`", cells[-1])
        edges[folder] = {n for n in names if not n.endswith(".h")}
        if folder == "console":
            state_headers = {n for n in names if n.endswith(".h")}
    return edges, state_headers


def named_up_calls(section):
    for line in section.splitlines():
        if "up-calls that remain" in line:
            return set(re.findall(r"`(\w+)`", line))
    return set()


def up_call_members():
    text = open(os.path.join(ROOT, "src/console/console.h"), encoding="utf-8").read()
    body = text[text.index("struct UpCalls {"):]
    body = body[:body.index("\n};")]
    return set(re.findall(r"std::function<[^;]*>\s+(\w+);", body))


def folder_of(path):
    """The folder of a path below src/: MVMON/status for MVMON's subfolders."""
    parts = path.split("/")
    if parts[0] == "MVMON" and len(parts) > 2:
        return "MVMON/" + parts[1]
    return parts[0]


def main():
    section = layout_section()
    edges, state_headers = allowed_edges(section)
    faults = []
    src = os.path.join(ROOT, "src")
    for root, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.relpath(os.path.join(root, name), src)
            here = folder_of(path)
            if here not in edges:
                faults.append(f"src/{path}: its folder {here} is not in HACKING.md's layout table")
                continue
            for n, line in enumerate(open(os.path.join(root, name), encoding="utf-8"), 1):
                m = re.match(r'\s*#include "([^"]+)"', line)
                if not m:
                    continue
                target = "console" if m.group(1) in state_headers else folder_of(m.group(1))
                if path in state_headers and target not in ("console", "common", "platform"):
                    faults.append(f"src/{path}:{n}: a state header includes {m.group(1)}")
                elif target != here and target not in edges[here]:
                    faults.append(f"src/{path}:{n}: includes {m.group(1)}, but {here} may not include {target}")
    named, members = named_up_calls(section), up_call_members()
    if named != members:
        faults.append(f"console::UpCalls holds {sorted(members)}; HACKING.md's layout section names {sorted(named)}")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include edge(s) against HACKING.md's layout section")
        return 1
    print(f"include edges as HACKING.md's layout section allows ({len(edges)} folders); up-calls: {', '.join(sorted(members))}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
