#!/usr/bin/python3
"""Checks the include edges of src/ and tools/ against docs/architecture.md.

The document holds, between marker comments, a table of folders and the
folders each may include (`<!-- layering:begin -->` ... `end`), a list of folders whose
files include no Qt header (`<!-- layering:no-qt:begin -->` ... `end`) and
a list of files exempt from that (`<!-- layering:qt-allowed:begin -->` ...).

Rules:
- A file belongs to the row whose folder is the longest prefix of its path;
  a file under no row is an error.
- `#include "x"` resolves beside the including file, else under src/; an
  include that resolves nowhere is an error.
- A file may include files of its own row, and of every row a dependency
  names. A dependency `d` (relative to src/ unless it starts with src/ or
  tools/) names the row of that folder; a folder without a row of its own
  stands for every row below it; `d/*` is every row below d; `*` is every
  row.
Exit status 0 when every edge is allowed, 1 with one line per fault.
"""

import argparse
import os
import re
import sys

SOURCE_ROOTS = ("src", "tools")
SOURCE_EXTS = (".h", ".hpp", ".cpp", ".cc")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
QT_RE = re.compile(r"^\s*#\s*include\s*<(Q[A-Za-z0-9_/]*(?:\.h)?)>")


class LayeringError(Exception):
    pass


def section(text, name):
    begin, end = f"<!-- layering:{name}begin -->", f"<!-- layering:{name}end -->"
    b = text.find(begin)
    if b < 0:
        return None
    e = text.find(end, b)
    if e < 0:
        raise LayeringError(f"docs/architecture.md: {begin} has no {end}")
    return text[b + len(begin):e]


def table_rows(body):
    rows = []
    for line in body.splitlines():
        line = line.strip()
        if not line.startswith("|"):
            continue
        cells = [c.strip() for c in line.strip("|").split("|")]
        if len(cells) < 2 or set(cells[0]) <= set("-: ") or cells[0].lower() == "folder":
            continue
        folder = cells[0].strip("`").rstrip("/")
        deps = [d.strip().strip("`").rstrip("/") for d in cells[1].split(",")]
        rows.append((folder, [d for d in deps if d and d not in ("-", "—")]))
    return rows


def list_items(body):
    items = []
    for line in (body or "").splitlines():
        line = line.strip()
        if line.startswith(("-", "*")):
            items.append(line[1:].strip().strip("`").rstrip("/"))
    return items


def load_rules(doc_path):
    if not os.path.isfile(doc_path):
        raise LayeringError(f"{doc_path}: missing")
    with open(doc_path, encoding="utf-8") as f:
        text = f.read()
    main = section(text, "")
    if main is None:
        raise LayeringError(f"{doc_path}: no layering table (<!-- layering:begin --> ... <!-- layering:end -->)")
    rules = {}
    for folder, deps in table_rows(main):
        rules.setdefault(folder, set()).update(deps)
    if not rules:
        raise LayeringError(f"{doc_path}: the layering table has no rows")
    return rules, list_items(section(text, "no-qt:")), set(list_items(section(text, "qt-allowed:")))


def row_of(path, rows):
    best = None
    for r in rows:
        if (path == r or path.startswith(r + "/")) and (best is None or len(r) > len(best)):
            best = r
    return best


def dep_folder(dep):
    return dep if dep.startswith(("src/", "tools/")) or dep == "*" else "src/" + dep


def covers(dep, row, rows):
    """True when dependency `dep` names the row `row`."""
    if dep == "*":
        return True
    if dep.endswith("/*"):
        base = dep_folder(dep[:-2])
        return row.startswith(base + "/")
    folder = dep_folder(dep)
    if folder in rows:
        return row == folder
    return row.startswith(folder + "/")


def source_files(root):
    for top in SOURCE_ROOTS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames.sort()
            for name in sorted(filenames):
                if name.endswith(SOURCE_EXTS):
                    yield os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")


def resolve(root, including, target):
    here = os.path.normpath(os.path.join(os.path.dirname(including), target)).replace(os.sep, "/")
    if os.path.isfile(os.path.join(root, here)):
        return here
    under_src = os.path.normpath(os.path.join("src", target)).replace(os.sep, "/")
    if os.path.isfile(os.path.join(root, under_src)):
        return under_src
    return None


def check(root, doc_path):
    rules, no_qt, qt_allowed = load_rules(doc_path)
    rows = set(rules)
    faults = []
    for path in source_files(root):
        row = row_of(path, rows)
        if row is None:
            faults.append(f"{path}: its folder has no row in the layering table")
            continue
        no_qt_here = any(covers(d, row, rows) for d in no_qt) and path not in qt_allowed
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                if no_qt_here:
                    q = QT_RE.match(line)
                    if q:
                        faults.append(f"{path}:{number}: {row} -> <{q.group(1)}>: no Qt below ui")
                        continue
                m = INCLUDE_RE.match(line)
                if not m:
                    continue
                target = resolve(root, path, m.group(1))
                if target is None:
                    faults.append(f'{path}:{number}: "{m.group(1)}" resolves to no file')
                    continue
                target_row = row_of(target, rows)
                if target_row is None:
                    faults.append(f"{path}:{number}: {row} -> {target}: its folder has no row in the layering table")
                    continue
                if target_row == row or any(covers(d, target_row, rows) for d in rules[row]):
                    continue
                faults.append(f"{path}:{number}: {row} -> {target_row} ({m.group(1)}) is not allowed")
    return faults


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    p.add_argument("--doc", help="the layering document (default: ROOT/docs/architecture.md)")
    a = p.parse_args(argv)
    root = os.path.abspath(a.root)
    doc = a.doc or os.path.join(root, "docs", "architecture.md")
    try:
        faults = check(root, doc)
    except LayeringError as e:
        print(f"layering: {e}", file=sys.stderr)
        return 1
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
