#!/usr/bin/env python3
"""tools/check-layers on a small tree of three layers: the clean tree passes,
and every planted edge that points up or brings Qt to the data side fails
with its own finding, as does a statement planted in a window or a path
opened outside the opener of platform/os, while window texts that only use
the words, and calls that only share a name, pass."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                     "tools", "check-layers")

README = """# A tree

### Layer map

| layer | folder | target | uses |
| --- | --- | --- | --- |
| 0 | `low` | `vumo_low` (no Qt) | — |
| 0 | `platform/os` | `vumo_os` (no Qt) | — |
| 1 | `gui` | `vumo_gui` | Qt |
| 2 | `data` | `vumo_data` (no Qt) | low |
| 3 | `window` | `vumo_window` (no SQL) | data, gui |

## After the map
"""

TREE = {
    "low/CMakeLists.txt": "add_library(vumo_low STATIC Low.cpp Low.h)\n",
    "low/Low.h": "#pragma once\nint Low();\n",
    "low/Low.cpp": '#include "Low.h"\nint Low() { return 1; }\n',
    # The one opener may open paths itself.
    "platform/os/CMakeLists.txt": "add_library(vumo_os STATIC Os.cpp)\n",
    "platform/os/Os.cpp": ('#include <fcntl.h>\nint Os(const char* p) { return open(p, O_RDONLY | O_DIRECTORY); }\n'
                           'int At(const char* p) { return openat(AT_FDCWD, p, O_RDONLY); }\n'),
    "gui/CMakeLists.txt": "add_library(vumo_gui STATIC Gui.cpp Gui.h)\ntarget_link_libraries(vumo_gui PUBLIC Qt6::Widgets)\n",
    "gui/Gui.h": "#pragma once\nint Gui();\n",
    "gui/Gui.cpp": '#include "Gui.h"\n#include <QWidget>\nint Gui() { return 2; }\n',
    "data/CMakeLists.txt": ("add_library(vumo_data STATIC Data.cpp Data.h)\n"
                            "add_library(vumo::data ALIAS vumo_data)\n"
                            "target_link_libraries(vumo_data PUBLIC vumo_low)\n"),
    "data/Data.h": "#pragma once\nint Data();\n",
    "data/Data.cpp": ('#include "Data.h"\n#include <sqlite3.h>\n#include <vector>\n#include "Low.h"\n'
                      'const char* kRead = "SELECT ID FROM AUs WHERE ID = ?";\nint Data() { return Low(); }\n'),
    "window/CMakeLists.txt": ("add_library(vumo_window STATIC Window.cpp Window.h)\n"
                              "target_link_libraries(vumo_window PRIVATE vumo::data vumo_gui)\n"),
    "window/Window.h": "#pragma once\nint Window();\n",
    "window/Window.cpp": '#include "Window.h"\n#include "Data.h"\n#include "Gui.h"\nint Window() { return Data() + Gui(); }\n',
}

# name, {file: text appended}, the finding expected
PLANTED = [
    ("quoted include of a higher layer", {"low/Low.cpp": '#include "Data.h"\n'},
     "vumo_low includes data/Data.h of vumo_data, not below it"),
    ("angle-bracket include of our own header", {"low/Low.cpp": "#include <Data.h>\n"},
     "vumo_low includes data/Data.h of vumo_data, not below it"),
    ("Qt header in the data side", {"data/Data.cpp": "#include <QString>\n"},
     "vumo_data has no Qt, but includes <QString>"),
    ("lower-case Qt header", {"data/Data.cpp": "#include <qwidget>\n"},
     "vumo_data has no Qt, but includes <qwidget>"),
    ("lower-case Qt header with its extension", {"data/Data.h": "#include <qstring.h>\n"},
     "vumo_data has no Qt, but includes <qstring.h>"),
    ("Qt header in its module folder", {"data/Data.cpp": "#include <QtWidgets/qwidget.h>\n"},
     "vumo_data has no Qt, but includes <QtWidgets/qwidget.h>"),
    ("Qt module header", {"data/Data.cpp": "#include <QtCore>\n"},
     "vumo_data has no Qt, but includes <QtCore>"),
    ("Qt header in quotes", {"data/Data.cpp": '#include "QWidget"\n'},
     'vumo_data has no Qt, but includes "QWidget"'),
    ("link to a higher layer", {"low/CMakeLists.txt": "target_link_libraries(vumo_low PRIVATE vumo::data)\n"},
     "vumo_low links vumo_data, not below it"),
    ("link through a CMake variable",
     {"low/CMakeLists.txt": "set(more vumo::data)\ntarget_link_libraries(vumo_low PRIVATE ${more})\n"},
     "vumo_low links vumo_data, not below it"),
    ("link through a list variable",
     {"low/CMakeLists.txt": "set(more)\nlist(APPEND more vumo_window)\ntarget_link_libraries(vumo_low PRIVATE ${more})\n"},
     "vumo_low links vumo_window, not below it"),
    ("Qt linked by the data side", {"data/CMakeLists.txt": "target_link_libraries(vumo_data PRIVATE Qt6::Core)\n"},
     "vumo_data has no Qt, but links Qt6::Core"),
    ("Qt reached through a target", {"data/CMakeLists.txt": "target_link_libraries(vumo_data PRIVATE vumo_gui)\n"},
     "vumo_data has no Qt, but reaches Qt6::Widgets through vumo_gui"),
    ("a header in two folders", {"gui/Low.h": "#pragma once\n", "gui/CMakeLists.txt": "target_sources(vumo_gui PRIVATE Low.h)\n"},
     "Low.h is in more than one folder"),
    ("a source of no target", {"data/Stray.cpp": "int Stray() { return 0; }\n"},
     "data/Stray.cpp belongs to no target"),
    ("a statement in a window", {"window/Window.cpp": 'auto q = "SELECT gl FROM AUs WHERE id = ?;";\n'},
     'window/Window.cpp:5: vumo_window has no SQL, but holds "SELECT gl FROM AUs WHERE id = ?;"'),
    ("a statement split over adjacent literals",
     {"window/Window.cpp": 'auto q =\n    "select r.id, r.revdate "\n    "from Revisions r order by r.id";\n'},
     'window/Window.cpp:6: vumo_window has no SQL, but holds "select r.id, r.revdate from Revisions r'),
    ("a statement around a spliced column",
     {"window/Window.cpp": 'auto q = "SELECT ID, " + column + " FROM Devices WHERE " + column + " > ?";\n'},
     'vumo_window has no SQL, but holds " FROM Devices WHERE "'),
    ("a multi-line raw statement",
     {"window/Window.cpp": 'auto q = R"SQL(\n  -- the seals\n  ALTER TABLE GlueBadge ADD COLUMN AUID integer;\n)SQL";\n'},
     'window/Window.cpp:5: vumo_window has no SQL, but holds " -- the seals ALTER TABLE GlueBadge'),
    ("a raw statement with quotes and apostrophes",
     {"window/Window.cpp": 'auto q = R"(SELECT "ID" FROM AUs WHERE Note = \'x\')";\n'},
     'vumo_window has no SQL, but holds "SELECT "ID" FROM AUs'),
    ("a prefixed statement", {"window/Window.cpp": 'auto q = u8"select ID from Persons where ID = ?";\n'},
     'vumo_window has no SQL, but holds "select ID from Persons'),
    ("a raw literal joined to a plain one",
     {"window/Window.cpp": 'auto q = R"(SELECT ID, Name )"\n    "FROM Devices";\n'},
     'vumo_window has no SQL, but holds "SELECT ID, Name FROM Devices"'),
    ("a statement after a digit separator",
     {"window/Window.cpp": "int n = 99'999; auto q = \"DELETE FROM Devices\"; char c = '\\'';\n"},
     'vumo_window has no SQL, but holds "DELETE FROM Devices"'),
    ("a condition fragment", {"window/Window.cpp": 'auto q = base + " WHERE ID = ?";\n'},
     'vumo_window has no SQL, but holds " WHERE ID = ?"'),
    ("a filter fragment", {"window/Window.cpp": 'auto q = base + " and A.Deleted != 1";\n'},
     'vumo_window has no SQL, but holds " and A.Deleted != 1"'),
    ("an order fragment", {"window/Window.cpp": 'auto q = base + " ORDER BY A.AUDate DESC";\n'},
     'vumo_window has no SQL, but holds " ORDER BY A.AUDate DESC"'),
    ("a join fragment", {"window/Window.cpp": 'auto q = base + "left join Persons AS P on P.ID = A.InspectorID";\n'},
     'vumo_window has no SQL, but holds "left join Persons'),
    ("a bound comparison", {"window/Window.cpp": 'auto q = column + " like ?";\n'},
     'vumo_window has no SQL, but holds " like ?"'),
    ("a page fragment", {"window/Window.cpp": 'auto q = base + " LIMIT 250 OFFSET ?";\n'},
     'vumo_window has no SQL, but holds " LIMIT 250 OFFSET ?"'),
    ("a change in a window", {"window/Window.cpp": 'auto q = "UPDATE AUs SET Deleted = 1";\n'},
     'vumo_window has no SQL, but holds "UPDATE AUs SET Deleted = 1"'),
    ("a delete in a window", {"window/Window.cpp": 'auto q = "delete from Devices where ID = ?";\n'},
     'vumo_window has no SQL'),
    ("an insert in a window", {"window/Window.cpp": 'auto q = "INSERT OR REPLACE INTO CompanyData (ID) VALUES (1)";\n'},
     'vumo_window has no SQL'),
    ("SQLite's header in a window", {"window/Window.cpp": "#include <sqlite3.h>\n"},
     "window/Window.cpp:5: vumo_window has no SQL, but includes <sqlite3.h>"),
    ("SQLite's header in quotes in a window's header", {"window/Window.h": '#include "sqlite3.h"\n'},
     'window/Window.h:3: vumo_window has no SQL, but includes "sqlite3.h"'),
    ("a path opened by open(2)", {"data/Data.cpp": 'int f = ::open(path.c_str(), O_RDWR | O_CREAT, 0600);\n'},
     'data/Data.cpp:7: opens a path itself ("::open(path.c_str(), O_RDWR'),
    ("a path opened by open(2) over two lines",
     {"data/Data.cpp": 'int f = open(path.c_str(),\n             O_RDONLY);\n'},
     'data/Data.cpp:7: opens a path itself ("open(path.c_str(), O_RDONLY"'),
    ("a path opened by fopen", {"window/Window.cpp": 'FILE* f = std::fopen(name, "a");\n'},
     'window/Window.cpp:5: opens a path itself ("fopen("'),
    ("a path resolved by realpath", {"low/Low.cpp": "char* r = realpath(typed, nullptr);\n"},
     'low/Low.cpp:3: opens a path itself ("realpath("'),
    ("a folder opened by its path", {"data/Data.cpp": "int d = Open(folder, O_RDONLY | O_DIRECTORY);\n"},
     'opens a path itself ("O_DIRECTORY"'),
    ("a path opened from the working folder", {"data/Data.cpp": "int f = openat(AT_FDCWD, name, O_RDONLY);\n"},
     'opens a path itself ("AT_FDCWD"'),
    ("a target missing from the map",
     {"data/CMakeLists.txt": "add_library(vumo_extra STATIC Extra.cpp)\n", "data/Extra.cpp": "int Extra();\n"},
     "target vumo_extra is not in the layer map"),
]

# Window lines that use the words of SQL but hold no statement.
NO_SQL = [
    'auto a = "Update der Datenbank auf aktuelle VUMO Programmversion schlug fehl.";\n',
    'auto b = NewButton(this, "btnDeleteBadge", "Delete Badge", 572, 346, 100, 27);\n',
    'auto c = {miUpdateCheck, "update"};\n',
    '// "Personal- und Schulungsdaten": the list from which one is selected\n',
    '/* "SELECT ID FROM AUs WHERE ID = 1" was read here once */\n',
    "auto d = '\"'; auto e = \"Bitte wählen Sie aus der Liste\";\n",
    'auto f = "Aktualisierungen für Ihre VUMO Version";\n',
    'auto g = "Wählen Sie zuerst ein Gerät aus, dann den Ort der Sicherung.";\n',
    'auto h = R"(Die Datenbank ist "VUMO.db" im Ordner DB.)";\n',
    "int i = 99'999; auto j = u'\"'; auto k = \"Anzahl (höchstens 99.999)\";\n",
    '#include <queue>\n',
]


# Calls that share a name with a path's opening but reach no path by it.
NOT_PATH_OPENS = [
    "if (open(this, 0) != mrCancel) LoadList();\n",
    "if (file.open(descriptor, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) Write();\n",
    "int f = openat(folder.Descriptor(), name.c_str(), O_RDONLY | O_NOFOLLOW);\n",
    '// open(path, O_RDONLY) was the way once\n',
    "int g = sqlite3_open(path, &db);\n",
]


class CheckLayers(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="check-layers-")
        self.addCleanup(shutil.rmtree, self.root)
        self.write({"README.md": README, **TREE})

    def write(self, files, append=False):
        for name, text in files.items():
            path = os.path.join(self.root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "a" if append else "w", encoding="utf-8") as out:
                out.write(text)

    def run_check(self):
        return subprocess.run([sys.executable, CHECK, "--root", self.root], capture_output=True, text=True)

    def test_the_clean_tree_passes(self):
        result = self.run_check()
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_every_planted_edge_is_found(self):
        for name, files, finding in PLANTED:
            with self.subTest(name):
                shutil.rmtree(self.root)
                self.write({"README.md": README, **TREE})
                self.write(files, append=True)
                result = self.run_check()
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(finding, result.stderr)

    def test_window_texts_without_a_statement_pass(self):
        for line in NO_SQL:
            with self.subTest(line):
                shutil.rmtree(self.root)
                self.write({"README.md": README, **TREE})
                self.write({"window/Window.cpp": line}, append=True)
                result = self.run_check()
                self.assertEqual(result.returncode, 0, result.stderr)


    def test_calls_that_only_share_a_name_pass(self):
        for line in NOT_PATH_OPENS:
            with self.subTest(line):
                shutil.rmtree(self.root)
                self.write({"README.md": README, **TREE})
                self.write({"data/Data.cpp": line}, append=True)
                result = self.run_check()
                self.assertEqual(result.returncode, 0, result.stderr)


if __name__ == "__main__":
    unittest.main()
