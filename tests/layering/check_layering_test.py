#!/usr/bin/python3
"""Cases of the layering check, each on a small tree in a temporary folder."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layering  # noqa: E402

TABLE = """# Architecture
<!-- layering:begin -->
| Folder | May include |
|---|---|
| src/storage/core | |
| src/storage/table | storage/core |
| src/storage/catalog | storage/* |
| src/shell/core | storage |
| src/users | storage, shell/core |
| src/users/screens | users, ui |
| src/ui | storage |
| src/app | * |
| tools/admin | storage, users |
<!-- layering:end -->
<!-- layering:no-qt:begin -->
- storage
- users
<!-- layering:no-qt:end -->
<!-- layering:qt-allowed:begin -->
- src/users/qt_ok.cpp
<!-- layering:qt-allowed:end -->
"""


# Headers every tree has, so that includes resolve.
BASE = {
    "src/storage/core/text.h": "",
    "src/storage/table/dbf.h": '#include "storage/core/text.h"\n',
    "src/shell/core/settings.h": "",
    "src/users/login.h": "",
    "src/users/screens/login_dialog.h": "",
    "src/ui/dialog.h": "",
}


def run(files, doc=TABLE):
    with tempfile.TemporaryDirectory() as root:
        for path, text in {**BASE, **files}.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        doc_path = os.path.join(root, "docs", "architecture.md")
        if doc is not None:
            os.makedirs(os.path.dirname(doc_path))
            with open(doc_path, "w", encoding="utf-8") as f:
                f.write(doc)
        return check_layering.check(root, doc_path)


class Accepts(unittest.TestCase):
    def test_allowed_edges(self):
        cases = [
            ("own folder, beside the file", "src/storage/table/work.cpp", '#include "dbf.h"\n'),
            ("own folder, from src", "src/storage/table/work.cpp", '#include "storage/table/dbf.h"\n'),
            ("a named row", "src/storage/table/work.cpp", '#include "storage/core/text.h"\n'),
            ("a folder without a row: every row below", "src/shell/core/a.cpp",
             '#include "storage/table/dbf.h"\n#include "storage/core/text.h"\n'),
            ("storage/*", "src/storage/catalog/c.cpp", '#include "storage/table/dbf.h"\n'),
            ("longest prefix: a screen includes its logic", "src/users/screens/d.cpp",
             '#include "users/login.h"\n#include "ui/dialog.h"\n'),
            ("everything", "src/app/main.cpp", '#include "users/screens/login_dialog.h"\n'),
            ("a tool", "tools/admin/cmd.cpp", '#include "users/login.h"\n'),
            ("system headers are not edges", "src/storage/core/x.cpp", "#include <string>\n"),
            ("Qt above ui's floor", "src/users/screens/q.cpp", "#include <QDialog>\n"),
            ("Qt in a listed file", "src/users/qt_ok.cpp", "#include <QString>\n"),
        ]
        for name, path, text in cases:
            with self.subTest(name):
                self.assertEqual(run({path: text}), [])


class Rejects(unittest.TestCase):
    def test_faults_name_the_file_line_and_edge(self):
        cases = [
            ("an upward include", "src/storage/table/w.cpp", '// x\n#include "users/login.h"\n',
             'src/storage/table/w.cpp:2: src/storage/table -> src/users (users/login.h) is not allowed'),
            ("a sibling not named", "src/storage/core/v.cpp", '#include "storage/table/dbf.h"\n',
             "src/storage/core/v.cpp:1: src/storage/core -> src/storage/table"),
            ("a row's folder names only that row, not the rows below it", "tools/admin/cmd.cpp",
             '#include "users/screens/login_dialog.h"\n',
             "tools/admin/cmd.cpp:1: tools/admin -> src/users/screens"),
            ("a folder without a row", "src/money/pay.cpp", "",
             "src/money/pay.cpp: its folder has no row"),
            ("an include into a folder without a row", "src/users/r.cpp", '#include "money/pay.h"\n',
             "resolves to no file"),
            ("Qt below ui", "src/storage/core/q.cpp", "#include <QString>\n",
             "src/storage/core/q.cpp:1: src/storage/core -> <QString>: no Qt below ui"),
            ("Qt below ui, as a path", "src/users/q.h", "#include <QtCore/QString>\n",
             "src/users/q.h:1: src/users -> <QtCore/QString>"),
        ]
        for name, path, text, want in cases:
            with self.subTest(name):
                faults = run({path: text})
                self.assertEqual(len(faults), 1, faults)
                self.assertIn(want, faults[0])

    def test_a_missing_table(self):
        for name, doc in [("no document", None), ("no markers", "# Architecture\n"),
                          ("an empty table", "<!-- layering:begin -->\n<!-- layering:end -->\n")]:
            with self.subTest(name):
                with self.assertRaises(check_layering.LayeringError):
                    run({}, doc)

    def test_the_real_command_fails_with_status_one(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "src", "a"))
            with open(os.path.join(root, "src", "a", "x.cpp"), "w") as f:
                f.write("")
            self.assertEqual(check_layering.main(["--root", root]), 1)


if __name__ == "__main__":
    unittest.main()
