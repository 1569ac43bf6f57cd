"""Every data table the client knows has a typed row. (That the committed tables and rows are what tools/gen_data.py
writes is checked with the other generated files, tests/tools/generated.)"""

import os
import sys
import unittest

REPO = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..",
                                                                                 ".."))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(REPO, "tools"))

import gen_data  # noqa: E402


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


class Generated(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.fields = gen_data.row_fields([gen_data.tables(lang) for lang in gen_data.LANGS])

    def test_every_table_the_client_knows_has_a_typed_row(self):
        source = read(os.path.join(REPO, "src", "core", "data", "GConfig.cpp"))
        known = {line.split('"')[1] for line in source.splitlines() if line.strip().startswith('{"') and ".json" in line}
        self.assertEqual(known, set(self.fields))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
