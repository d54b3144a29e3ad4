"""Tests of the station's script utilities module, run by CTest on the
interpreter that CMake found. The module's folder is given in
D_PYTHON_UTILS_DIR."""

import contextlib
import io
import json
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest
from unittest import mock

sys.path.insert(0, os.environ["D_PYTHON_UTILS_DIR"])
import d_python_utils as du  # noqa: E402

try:
    import pandas
except ImportError:
    pandas = None


class Captured:
    """Standard output and error of one block."""

    def __init__(self):
        self.out = io.StringIO()
        self.err = io.StringIO()

    def __enter__(self):
        self._stack = contextlib.ExitStack()
        self._stack.enter_context(contextlib.redirect_stdout(self.out))
        self._stack.enter_context(contextlib.redirect_stderr(self.err))
        return self

    def __exit__(self, *exc):
        return self._stack.__exit__(*exc)

    def lines(self):
        return self.out.getvalue().splitlines()


class ProtocolTest(unittest.TestCase):
    def test_module_header(self):
        self.assertEqual(du.__version__, "1.1.0")
        self.assertIn("DPythonScript Utilities Library", du.__doc__)

    def test_log_lines_go_to_their_stream(self):
        with Captured() as captured:
            du.log_info("i")
            du.log_warning("w")
            du.log_error("e")
        self.assertEqual(captured.lines(), ["[INFO]: i", "[WARNING]: w"])
        self.assertEqual(captured.err.getvalue(), "[ERROR]: e\n")

    def test_progress(self):
        with Captured() as captured:
            du.log_progress(100)
            du.log_progress(0)
            du.log_progress(101)
            du.log_progress(-1)
            du.log_progress(True)
        self.assertEqual(captured.lines(), ["[outProgress]: 100", "[outProgress]: 0",
                                            "[WARNING]: Invalid progress value: 101",
                                            "[WARNING]: Invalid progress value: -1",
                                            "[WARNING]: Invalid progress value: True"])

    def test_progress_reaches_the_station_as_a_whole_number(self):
        # The station reads only integers from 0 to 100 as progress.
        with Captured() as captured:
            du.log_progress(3 / 4 * 100)
            du.log_progress(42.5)
        self.assertEqual(captured.lines(), ["[outProgress]: 75", "[outProgress]: 42"])

    @unittest.skipUnless(pandas is not None, "pandas is not installed for this interpreter")
    def test_progress_from_table_counts(self):
        table = pandas.DataFrame({"a": range(4)})
        with Captured() as captured:
            du.log_progress(table["a"].sum() * 10)
        self.assertEqual(captured.lines(), ["[outProgress]: 60"])

    def test_param_def_lines(self):
        with Captured() as captured:
            du.log_param_def()
        self.assertEqual(captured.out.getvalue(), "[PARAM_DEF_END]:\n")
        definitions = [du.create_parameter_def("a"), du.create_parameter_def("b", 1)]
        with Captured() as captured:
            du.output_parameters(definitions)
        lines = captured.lines()
        self.assertEqual(lines[-1], "[PARAM_DEF_END]:")
        self.assertEqual([json.loads(line[len("[PARAM_DEF]: "):]) for line in lines[:-1]], definitions)

    def test_debug_only_when_asked(self):
        for value, shown in (("", False), ("0", False), ("1", True), ("TRUE", True), ("yes", True), ("on", False)):
            with mock.patch.dict(os.environ, {"DEBUG": value}), Captured() as captured:
                du.log_debug("d")
            self.assertEqual(captured.lines(), ["[DEBUG]: d"] if shown else [], value)

    def test_exit_with_error(self):
        with Captured() as captured, self.assertRaises(SystemExit) as ended:
            du.exit_with_error("boom")
        self.assertEqual(ended.exception.code, 3)
        self.assertEqual(captured.lines(), ["[INFO]: boom"])
        self.assertEqual(captured.err.getvalue(), "[ERROR]: boom\n")

    def test_handle_exception(self):
        with Captured() as captured:
            message = du.handle_exception(ValueError("bad"), "reading")
        self.assertEqual(message, "Error during reading: bad")
        self.assertIn("[ERROR]: Error during reading: bad", captured.err.getvalue())


class ParametersTest(unittest.TestCase):
    def test_create_parameter_def(self):
        definition = du.create_parameter_def("n", 5)
        self.assertEqual(definition["defaultValue"], "5")
        self.assertEqual(definition, {"tag": "n", "valueType": "string", "visibility": "public",
                                      "parameterType": "input", "defaultValue": "5"})
        self.assertNotIn("defaultValue", du.create_parameter_def("m"))
        self.assertEqual(du.create_parameter_def("v", validator=du.REGEX_NUMERIC)["validator"], du.REGEX_NUMERIC)

    def test_dynamic_parser(self):
        definitions = [du.create_parameter_def("count", 5, value_type=du.VALUE_TYPE_NUMBER),
                       du.create_parameter_def("name")]
        parser = du.create_dynamic_parser("demo", "2.0", definitions)
        self.assertEqual(parser.description, "demo v2.0")
        arguments = parser.parse_args(["--name", "x"])
        self.assertEqual((arguments.count, arguments.name), ("5", "x"))
        self.assertIn("number parameter (input) (default: 5)", parser.format_help())
        with Captured(), self.assertRaises(SystemExit):
            parser.parse_args(["--command", "execute"])

    def test_get_parameter_value(self):
        arguments = mock.Mock(count="12", other=None)
        self.assertEqual(du.get_parameter_value(arguments, "count", validator=r"[0-9]+"), "12")
        self.assertEqual(du.get_parameter_value(arguments, "other", "d"), "d")
        self.assertEqual(du.get_parameter_value(arguments, "count", validator=int), 12)
        with Captured() as captured, self.assertRaises(ValueError) as raised:
            du.get_parameter_value(arguments, "count", validator=r"[a-z]+")
        self.assertEqual(str(raised.exception), "Parameter 'count' value '12' doesn't match pattern: [a-z]+")
        self.assertIn("Validation failed for parameter 'count'", captured.err.getvalue())
        # The pattern must match from the start.
        with Captured(), self.assertRaises(ValueError):
            du.get_parameter_value(arguments, "count", validator=r"2")

    def test_dashed_tag_reads_its_parsed_value(self):
        parser = du.create_dynamic_parser("demo", "1.0", [du.create_parameter_def("file-path", "a.csv")])
        self.assertEqual(du.get_parameter_value(parser.parse_args(["--file-path", "b.csv"]), "file-path", "x"), "b.csv")
        self.assertEqual(du.get_parameter_value(parser.parse_args([]), "file-path"), "a.csv")

    def test_load_configuration(self):
        self.assertEqual(du.load_configuration("  {}  "), {})
        self.assertEqual(du.load_configuration(""), {})
        with Captured() as captured:
            self.assertEqual(du.load_configuration('{"a": 1, "b": 2}'), {"a": 1, "b": 2})
        self.assertEqual(captured.lines(), ["[INFO]: Loaded configuration with 2 parameters"])
        with self.assertRaisesRegex(ValueError, "^Invalid JSON in parameter 'cfg': "):
            du.load_configuration("{bad", "cfg")


class ValidationTest(unittest.TestCase):
    def test_numeric_range(self):
        self.assertEqual(du.validate_numeric_range("7", 0, 10, "n"), 7.0)
        with self.assertRaises(ValueError) as raised:
            du.validate_numeric_range("12", 0, 10, "n")
        self.assertEqual(str(raised.exception), "Parameter 'n' value 12.0 is outside valid range [0, 10]")
        with self.assertRaises(ValueError) as raised:
            du.validate_numeric_range("abc", 0, 10, "n")
        self.assertEqual(str(raised.exception), "Parameter 'n' must be a number, got: abc")

    def test_choice_boolean_extension(self):
        self.assertEqual(du.validate_choice("a", ["a", "b"], "c"), "a")
        with self.assertRaisesRegex(ValueError, r"^Parameter 'c' must be one of \['a', 'b'\], got: z$"):
            du.validate_choice("z", ["a", "b"], "c")
        self.assertIs(du.validate_boolean("ON", "b"), True)
        self.assertIs(du.validate_boolean("0", "b"), False)
        self.assertIs(du.validate_boolean(False, "b"), False)
        with self.assertRaisesRegex(ValueError, "^Parameter 'b' must be boolean, got: maybe$"):
            du.validate_boolean("maybe", "b")
        self.assertEqual(du.validate_file_extension("A.CSV", ["csv", ".txt"], "f"), "A.CSV")
        with self.assertRaisesRegex(ValueError, r"^Parameter 'f' file must have extension \['.json'\], got: .csv$"):
            du.validate_file_extension("a.csv", "json", "f")

    def test_patterns(self):
        self.assertRegex("a.TXT".lower(), du.REGEX_CSV_TXT_FILE)
        self.assertRegex(".5", du.REGEX_NUMERIC)
        self.assertNotRegex("5.", du.REGEX_NUMERIC)
        self.assertRegex("\t", du.REGEX_CSV_SEPARATOR)


class FilesTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.root = self.folder.name

    def path(self, name):
        return os.path.join(self.root, name)

    def write(self, name, text):
        with open(self.path(name), "w", encoding="utf-8") as stream:
            stream.write(text)
        return self.path(name)

    def test_paths(self):
        self.assertEqual(du.get_absolute_path("/abs/x"), "/abs/x")
        self.assertEqual(du.get_absolute_path("x", "/base"), "/base/x")
        self.assertEqual(du.get_absolute_path("x"), os.path.join(os.path.dirname(os.path.abspath(du.__file__)), "x"))
        self.assertEqual(du.get_script_relative_path("../y/./z", "/s/t/script.py"), "/s/y/z")

    def test_check_file_exists(self):
        existing = self.write("a.json", "{}")
        with Captured() as captured:
            self.assertEqual(du.check_file_exists(existing), (True, existing, "File found: " + existing))
            found, _, message = du.check_file_exists(self.path("none"), "input")
            optional = du.check_file_exists(self.path("none"), required=False)
        self.assertFalse(found)
        self.assertEqual(message, "File not found for parameter 'input': " + self.path("none"))
        self.assertEqual(captured.err.getvalue(), "[ERROR]: " + message + "\n")
        self.assertEqual(captured.lines(), ["[WARNING]: File not found: " + self.path("none")])
        self.assertFalse(optional[0])

    def test_load_json_file(self):
        with Captured() as captured:
            self.assertEqual(du.load_json_file(self.write("a.json", '{"x": 1, "y": 2}')), {"x": 1, "y": 2})
            self.assertEqual(du.load_json_file(self.path("none"), required=False, default=[]), [])
            with self.assertRaises(FileNotFoundError):
                du.load_json_file(self.path("none"))
            with self.assertRaisesRegex(ValueError, "^Invalid JSON in file "):
                du.load_json_file(self.write("bad.json", "{"))
        self.assertIn("[INFO]: Successfully loaded JSON file with 2 entries", captured.lines())
        self.assertIn("[INFO]: Using default value for missing file: " + self.path("none"), captured.lines())

    def test_rename_with_replace(self):
        source = self.write("s.txt", "new")
        destination = self.write("d.txt", "old")
        with Captured() as captured:
            du.rename_with_replace(source, destination)
            du.rename_with_replace(source, destination)
        with open(destination) as stream:
            self.assertEqual(stream.read(), "new")
        self.assertEqual(captured.lines()[1], "[INFO]: Error: Source file '%s' does not exist." % source)

    def test_find_single_csv(self):
        self.write("a.csv", "x\n")
        self.assertEqual(du.find_single_csv_in_directory(self.root), self.path("a.csv"))
        self.write("b.csv", "x\n")
        with Captured() as captured, self.assertRaisesRegex(ValueError, "found 2$"):
            du.find_single_csv_in_directory(self.root)
        self.assertIn("Failed to find single CSV in directory: Expected exactly one CSV file", captured.err.getvalue())
        with Captured(), self.assertRaisesRegex(FileNotFoundError, "^Backup directory not found: "):
            du.find_single_csv_in_directory(self.path("none"))


@unittest.skipUnless(pandas is not None, "pandas is not installed for this interpreter")
class TablesTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def test_csv_round_trip_cleans_whitespace(self):
        source = os.path.join(self.folder.name, "in.csv")
        with open(source, "w") as stream:
            stream.write("name;code;n\n a b ;X1;1\nc;Y 2;2\nd;;3\n")
        with Captured() as captured:
            table = du.load_csv_file(source, sep=";")
        self.assertEqual(list(table["name"]), ["ab", "c", "d"])
        self.assertEqual(list(table["code"])[:2], ["X1", "Y2"])
        self.assertTrue(pandas.isna(table["code"][2]))
        self.assertIn("[INFO]: Successfully loaded CSV with 3 rows and 3 columns", captured.lines())
        self.assertIn("[INFO]: Cleaned whitespace from 2 cells across 2 string columns", captured.lines())

        with Captured() as captured:
            written = du.save_csv_file(table, os.path.join(self.folder.name, "out", "t.csv"), index=False)
        self.assertTrue(os.path.isfile(written))
        self.assertIn("[INFO]: Successfully saved 3 rows to CSV file", captured.lines())
        with Captured():
            self.assertIsNone(du.load_csv_file(os.path.join(self.folder.name, "none.csv"), required=False))

    def test_string_filters(self):
        table = pandas.DataFrame({"ref": ["Alpha-1", "beta", None, "GAMMA"], "n": [1, 2, 3, 4]})
        with Captured() as captured:
            kept = du.apply_string_filters(table, "ref", ["alpha", "mm"])
        self.assertEqual(list(kept["n"]), [2, 3])
        self.assertEqual(captured.lines(), ["[INFO]: Filtered 2 rows based on ref exclusions"])
        self.assertEqual(list(du.apply_string_filters(table, "ref", ["alpha"], case_sensitive=True)["n"]), [1, 2, 3, 4])
        # Exclusions are literal texts, not patterns.
        self.assertEqual(list(du.apply_string_filters(table, "ref", ["a.p"])["n"]), [1, 2, 3, 4])
        self.assertIs(du.apply_string_filters(table, "missing", ["a"]), table)
        self.assertIs(du.apply_string_filters(table, "ref", []), table)

    def test_log_dataframe_info(self):
        with Captured() as captured:
            du.log_dataframe_info(pandas.DataFrame({"a": [1, 2]}), "T")
            du.log_dataframe_info(None, "T")
        self.assertEqual(captured.lines(), ["[INFO]: T: 2 rows, 1 columns", "[WARNING]: T is None or invalid"])


class ScriptProtocolTest(unittest.TestCase):
    """A script built on the module, run as the station runs it."""

    SCRIPT = textwrap.dedent("""
        import sys
        import d_python_utils as du
        DEFS = [du.create_parameter_def("count", 2, du.REGEX_NUMERIC, du.VALUE_TYPE_NUMBER)]
        parser = du.create_dynamic_parser("demo", "1.0", DEFS)
        parser.add_argument("--command")
        args = parser.parse_args()
        if args.command == du.CMD_GET_PARAMETERS:
            du.output_parameters(DEFS)
            sys.exit(0)
        count = int(du.get_parameter_value(args, "count", validator=du.REGEX_NUMERIC))
        du.log_progress(50)
        if count > 5:
            du.exit_with_error("too many")
        print("counted", count)
        """)

    def run_script(self, *arguments):
        with tempfile.TemporaryDirectory() as folder:
            script = os.path.join(folder, "script.py")
            with open(script, "w") as stream:
                stream.write(self.SCRIPT)
            with open(os.path.join(folder, "d_python_utils.py"), "w") as stream, open(du.__file__) as module:
                stream.write(module.read())
            return subprocess.run([sys.executable, script] + list(arguments), capture_output=True, text=True,
                                  timeout=30)

    def test_commands(self):
        definitions = self.run_script("--command", "get_parameters")
        self.assertEqual(definitions.returncode, 0)
        self.assertEqual(definitions.stdout.splitlines()[-1], "[PARAM_DEF_END]:")

        executed = self.run_script("--command", "execute", "--count", "4")
        self.assertEqual((executed.returncode, executed.stdout), (0, "[outProgress]: 50\ncounted 4\n"))

        failed = self.run_script("--command", "execute", "--count", "9")
        self.assertEqual(failed.returncode, 3)
        self.assertEqual(failed.stderr, "[ERROR]: too many\n")


if __name__ == "__main__":
    unittest.main()
