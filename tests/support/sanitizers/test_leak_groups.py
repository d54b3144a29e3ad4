"""The sorting of a sanitized run's leak reports (leak_groups.py), run as
scripts/sanitize-tests runs it: over a folder of reports written as
LeakSanitizer writes them, with a file of described sites.

Each case writes one report and checks the verdict: the exit status, the
site and owner printed, and whether the report went to third-party/ or
stayed to be mended.
"""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "leak_groups.py")

QT_CORE = "/lib/x86_64-linux-gnu/libQt5Core.so.5"
QT_GUI = "/lib/x86_64-linux-gnu/libQt5Gui.so.5"

# Frames as LeakSanitizer prints them: the allocator, Qt's frames (symbol
# and library), ours (source file and line), a thread's root.
NEW = "operator new(unsigned long) ../../../../src/libsanitizer/asan/asan_new_delete.cpp:95"
MALLOC = "__interceptor_malloc ../../../../src/libsanitizer/asan/asan_malloc_linux.cpp:69"
OBJECT = f"QObject::QObject(QObject*) ({QT_CORE}+0x2d1e0c)"
CREATE = f"QMetaType::create(int, void const*) ({QT_CORE}+0x1a7e31)"
SCREEN = f"QScreen::QScreen(QPlatformScreen*) ({QT_GUI}+0x165384)"
UNNAMED_GUI = f" ({QT_GUI}+0x1f5758)"
EXEC = f"QCoreApplication::exec() ({QT_CORE}+0x2b8315)"
# QML's JavaScript, compiled at run time: the unwinder stops there.
QT_QML = "/lib/x86_64-linux-gnu/libQt5Qml.so.5"
CALL_FROM_JS = f"QV4::Runtime::CallPropertyLookup::call(QV4::ExecutionEngine*, QV4::Value const&, unsigned int, QV4::Value*, int) ({QT_QML}+0x1d48a9)"
RUN_TIME_CODE = " (<unknown module>)"
# The same code printed as a frame of the library mapped next to it.
RUN_TIME_CODE_BESIDE_A_LIBRARY = " (/usr/lib/x86_64-linux-gnu/libkeyutils.so.1.10+0x1760)"
# A frame of our binary without line tables.
OURS_WITHOUT_LINES = "TestTypeCode::leaksABlockMadeByQt() (/work/build-sanitize/bin/tst_d_type_code+0x165c657)"
OURS = "TestTypeCode::leaksABlockMadeByQt() ../libraries/utilities/tests/tst_d_type_code.cpp:432"
OUR_MAIN = "main ../libraries/utilities/tests/tst_d_type_code.cpp:435"
ROOT = ["__libc_start_call_main ../sysdeps/nptl/libc_start_call_main.h:58",
        "_start (/work/build-sanitize/bin/tst_d_type_code+0x3c1a5)"]

KNOWN = """# Described sites.

site: QScreen::QScreen [libQt5Gui.so]
owner: Qt 5.15, Qt GUI
why: the platform's screen, never deleted
frames:
    #0 operator new(unsigned long)
    #1 QScreen::QScreen(QPlatformScreen*)

site: QImage::setText [libQt5Gui.so]
site: ? [libQt5Gui.so+0x1f5758]
owner: Qt 5.15, Qt GUI (picture text)
why: two parts of one picture's text
frames:
    #0 malloc
"""


def leak(frames, kind="Direct", size=64, objects=1):
    lines = [f"{kind} leak of {size} byte(s) in {objects} object(s) allocated from:"]
    lines += [f"    #{number} 0x7f13d2391f{number:02x} in {frame}" if not frame.startswith(" ")
              else f"    #{number} 0x7f13d2391f{number:02x} {frame}"
              for number, frame in enumerate(frames)]
    return "\n".join(lines) + "\n"


def report(*leaks, program="tst_d_type_code", error="LeakSanitizer: detected memory leaks"):
    return (f"\n=================================================================\n==1234=={'ERROR: ' + error}\n\n"
            + "\n".join(leaks)
            + f"\nSUMMARY: AddressSanitizer: {sum(64 for _ in leaks)} byte(s) leaked in {len(leaks)} allocation(s).\n")


class LeakGroupsTest(unittest.TestCase):
    def run_groups(self, text, max_frames=100):
        """Runs the script over one report; (exit status, output, whether the report moved to third-party/)."""
        with tempfile.TemporaryDirectory() as folder:
            reports = os.path.join(folder, "reports")
            os.makedirs(reports)
            name = "report.tst_d_type_code.1234"
            with open(os.path.join(reports, name), "w") as file:
                file.write(text)
            known = os.path.join(folder, "known.txt")
            with open(known, "w") as file:
                file.write(KNOWN)
            run = subprocess.run([sys.executable, SCRIPT, "--max-frames", str(max_frames), reports, known],
                                 capture_output=True, text=True, timeout=60)
            moved = os.path.exists(os.path.join(reports, "third-party", name))
            stayed = os.path.exists(os.path.join(reports, name))
            self.assertNotEqual(moved, stayed, "the report is in exactly one place")
            return run.returncode, run.stdout + run.stderr, moved

    def site_line(self, output, site):
        """The fields of the site's line in the table of counts."""
        lines = [line for line in output.splitlines()
                 if line.endswith(" " + site) and line.split()[0].isdigit()]
        self.assertEqual(len(lines), 1, f"one line for {site!r} in:\n{output}")
        return lines[0].split()

    def test_sorting(self):
        cases = [
            # (what, leaks, exit status, site, owner, moved to third-party/)
            ("a described site of Qt is counted under its owner",
             [leak([NEW, SCREEN, EXEC] + ROOT)], 0, "QScreen::QScreen [libQt5Gui.so]", "Qt", True),
            ("a site without symbols is known by its library and offset",
             [leak([MALLOC, UNNAMED_GUI, EXEC] + ROOT, kind="Indirect")],
             0, "? [libQt5Gui.so+0x1f5758]", "Qt", True),
            ("a block Qt made at our request, no frame of ours in between, is a new site of Qt",
             [leak([NEW, CREATE, OURS, OUR_MAIN] + ROOT)], 1, "QMetaType::create [libQt5Core.so]", "NEW", True),
            ("a frame of ours before Qt's makes the leak ours",
             [leak([NEW, OBJECT, OURS, EXEC] + ROOT)], 0,
             "TestTypeCode::leaksABlockMadeByQt (../libraries/utilities/tests/tst_d_type_code.cpp), "
             "through QObject::QObject", "ours", False),
            ("a stack cut at Qt's first frame shows nobody and keeps its report",
             [leak([NEW, CREATE])], 0, "QMetaType::create [libQt5Core.so] (cut stack)", "cut", False),
            ("a stack that ends in code compiled at run time is whole up to it",
             [leak([NEW, SCREEN, CALL_FROM_JS, RUN_TIME_CODE])], 0, "QScreen::QScreen [libQt5Gui.so]", "Qt", True),
            ("run-time code printed as a frame of the library beside it is run-time code too",
             [leak([NEW, SCREEN, CALL_FROM_JS, RUN_TIME_CODE_BESIDE_A_LIBRARY])], 0,
             "QScreen::QScreen [libQt5Gui.so]", "Qt", True),
            ("but a nameless last frame that no JavaScript call leads to leaves the stack cut",
             [leak([NEW, SCREEN, EXEC, RUN_TIME_CODE_BESIDE_A_LIBRARY])], 0,
             "QScreen::QScreen [libQt5Gui.so] (cut stack)", "cut", False),
            ("so a new site reached from run-time code is new, not cut",
             [leak([NEW, CREATE, CALL_FROM_JS, RUN_TIME_CODE])], 1, "QMetaType::create [libQt5Core.so]", "NEW", True),
            ("a block of an unloaded library is named by the first named frame after it",
             [leak([MALLOC, RUN_TIME_CODE, RUN_TIME_CODE, CREATE, EXEC] + ROOT)], 1,
             "? [unloaded library], called from QMetaType::create [libQt5Core.so]", "NEW", True),
            ("and is ours when that frame is ours",
             [leak([MALLOC, RUN_TIME_CODE, OURS, OUR_MAIN] + ROOT)], 0,
             "TestTypeCode::leaksABlockMadeByQt (../libraries/utilities/tests/tst_d_type_code.cpp), "
             "through an unloaded library", "ours", False),
            ("a frame of our binary without line tables is ours",
             [leak([NEW, OBJECT, OURS_WITHOUT_LINES, EXEC] + ROOT)], 0,
             "TestTypeCode::leaksABlockMadeByQt (/work/build-sanitize/bin/tst_d_type_code+0x165c657), "
             "through QObject::QObject", "ours", False),
            ("one leak of ours among described ones keeps the whole report",
             [leak([NEW, SCREEN, EXEC] + ROOT), leak([MALLOC, OURS, OUR_MAIN] + ROOT)], 0,
             "TestTypeCode::leaksABlockMadeByQt (../libraries/utilities/tests/tst_d_type_code.cpp)", "ours", False),
        ]
        for what, leaks, status, site, owner, moved in cases:
            with self.subTest(what):
                code, output, was_moved = self.run_groups(report(*leaks))
                self.assertEqual(code, status, output)
                self.assertEqual(was_moved, moved, output)
                self.assertEqual(self.site_line(output, site)[3], owner, output)
                if owner == "NEW":
                    self.assertIn(f"\nsite: {site}\n  first seen in report.tst_d_type_code.1234 (direct leak):",
                                  output)
                    self.assertIn("QMetaType::create(int, void const*)", output, "the new site's stack is printed")

    def test_counts_leaks_blocks_and_bytes_per_site(self):
        code, output, moved = self.run_groups(report(
            leak([NEW, SCREEN, EXEC] + ROOT, size=168, objects=1),
            leak([NEW, SCREEN, "QGuiApplication::exec() (" + QT_GUI + "+0x2a1b3c)"] + ROOT, size=336, objects=2)))
        self.assertEqual(code, 0, output)
        self.assertTrue(moved, output)
        self.assertEqual(self.site_line(output, "QScreen::QScreen [libQt5Gui.so]")[:3], ["2", "3", "504"], output)

    def test_a_stack_filling_the_kept_frames_is_whole(self):
        # The sanitizer prints two frames fewer than it keeps.
        frames = [NEW, CREATE] + [EXEC] * 6
        code, output, _ = self.run_groups(report(leak(frames)), max_frames=10)
        self.assertEqual(code, 1, output)
        self.assertEqual(self.site_line(output, "QMetaType::create [libQt5Core.so]")[3], "NEW", output)
        code, output, _ = self.run_groups(report(leak(frames)), max_frames=11)
        self.assertEqual(code, 0, output)
        self.site_line(output, "QMetaType::create [libQt5Core.so] (cut stack)")

    def test_memory_errors_are_left_to_the_caller(self):
        code, output, moved = self.run_groups(
            report(leak([NEW, SCREEN, EXEC] + ROOT), error="AddressSanitizer: heap-use-after-free on address 0x6020"))
        self.assertEqual(code, 0, output)
        self.assertFalse(moved, "a report of a memory error stays whole")
        self.assertNotIn("QScreen::QScreen", output)


if __name__ == "__main__":
    unittest.main()
