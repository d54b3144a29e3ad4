/*
 * Drives BeTextFileReader through files written for each test and compares its properties, its
 * signals and the captured log with expected values. The usual path is to write a file, give its
 * path to a new reader, which indexes the lines, and then ask for a window of lines and compare
 * text, first line and line count. The tests share one temporary folder, and a file name used
 * again gets new contents. Signal spies and log captures must exist before the call they watch,
 * since they record only what happens after their construction.
 */
#include <station/maintenance/be_text_file_reader.h>
#include <test_support/log_capture.h>
#include <test_support/temporary_station.h>

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString c_openFailure = QStringLiteral("BeTextFileReader: cannot open");
// Spells out the limit as a number, so this text has to change together with
// BeTextFileReader::c_maxLines.
const QString c_truncation = QStringLiteral("BeTextFileReader: line index truncated at 2000000 lines");

} // namespace

// The reader over real files of a temporary folder: how lines are counted,
// which bytes a window holds, what a missing or vanished file leaves, and
// the bound of the line index over generated files of two million lines.
class TestBeTextFileReader : public QObject
{
    Q_OBJECT

private:
    // Qt Test runs all functions on one object, so this folder and its files last from one test to
    // the next; tests must not rely on it being empty.
    StationTest::TemporaryStation m_folder;

    QString writeFile(const QString &name, const QByteArray &contents)
    {
        const QString path = m_folder.writeFile(name, contents);
        // QVERIFY2 leaves the enclosing function with a bare return, which does not compile in a
        // function returning QString; the lambda gives it a void one. A failure is recorded, but
        // the path is still returned and the caller goes on.
        [&] { QVERIFY2(!path.isEmpty(), qPrintable(name)); }();
        return path;
    }

    // Writes \a lines one-byte lines "a", the last one \a last, each ended
    // by a line feed unless \a lastEnded is false.
    QString writeLargeFile(const QString &name, int lines, char last, bool lastEnded)
    {
        QByteArray contents;
        // Each line takes two bytes, its character and its line feed, so 2,000,001 lines reserve
        // 4,000,002 bytes at once instead of growing in steps.
        contents.reserve(lines * 2);
        for (int i = 0; i < lines - 1; ++i)
            contents.append("a\n", 2);
        // The loop stopped one line short, so the total stays at the number asked for. The
        // differing last character shows whether a window reached the real end of the file.
        contents.append(last);
        if (lastEnded)
            contents.append('\n');
        return writeFile(name, contents);
    }

    static QByteArray numberedLines(int count)
    {
        QByteArray contents;
        for (int i = 0; i < count; ++i)
            contents += QByteArray::number(i) + '\n';
        return contents;
    }

private Q_SLOTS:
    // Qt Test pairs this with windows() by its name and runs that test once for each row. The
    // column names and types must match the QFETCH calls there.
    void windows_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("windowFirst");
        QTest::addColumn<int>("windowCount");

        // A plain literal is stored as a QString, which fits the text column; the contents need an
        // explicit QByteArray to match theirs. The line feed after the last line closes it and
        // starts no third, empty line.
        QTest::newRow("two ended lines") << QByteArray("a\nb\n") << 2 << 0 << 400 << "a\nb" << 0 << 2;
        QTest::newRow("last line not ended") << QByteArray("a\nb") << 2 << 0 << 400 << "a\nb" << 0 << 2;
        // Zero bytes still count as one line, so the window holds one line with empty text.
        QTest::newRow("empty file") << QByteArray() << 1 << 0 << 400 << "" << 0 << 1;
        QTest::newRow("no line feed") << QByteArray("one line") << 1 << 0 << 400 << "one line" << 0 << 1;
        QTest::newRow("only line feeds") << QByteArray("\n\n") << 2 << 1 << 1 << "" << 1 << 1;
        // A carriage return before an inner line feed stays in the text, while the one before the
        // window's last line feed goes with that line end.
        QTest::newRow("carriage returns kept inside")
            << QByteArray("a\r\nb\r\nc\r\n") << 3 << 0 << 400 << "a\r\nb\r\nc" << 0 << 3;
        QTest::newRow("lone carriage return is no line end")
            << QByteArray("a\rb\nc\n") << 2 << 0 << 1 << "a\rb" << 0 << 1;
        QTest::newRow("negative start") << numberedLines(12) << 12 << -5 << 10 << "0\n1\n2\n3\n4\n5\n6\n7\n8\n9" << 0
                                        << 10;
        // A start of 22 in a file of 12 lines moves back to the last line, 11, and one line is
        // left to load.
        QTest::newRow("start past the end") << numberedLines(12) << 12 << 22 << 10 << "11" << 11 << 1;
        QTest::newRow("middle") << numberedLines(12) << 12 << 3 << 2 << "3\n4" << 3 << 2;
        QTest::newRow("cut at the last line") << numberedLines(12) << 12 << 9 << 400 << "9\n10\n11" << 9 << 3;
        // The explicit length 9 is needed because the constructor would otherwise stop at the NUL.
        // The text ends at "ab", yet the window still counts both lines, so here its line feeds do
        // not match its line count.
        QTest::newRow("nothing after a NUL byte") << QByteArray("ab\0cd\nef\n", 9) << 2 << 0 << 400 << "ab" << 0 << 2;
        // The first line is five bytes but three characters, since each accented letter takes two
        // bytes in UTF-8.
        QTest::newRow("UTF-8") << QByteArray("\xc3\xa9t\xc3\xa9\nz\n") << 2 << 0 << 1 << QStringLiteral("\u00e9t\u00e9")
                               << 0 << 1;
        // Line feeds on both sides of the boundary of the first chunk read.
        QTest::newRow("line feeds at a chunk boundary")
            << QByteArray(65535, 'x') + "\n" + "\ny\n" << 3 << 1 << 2 << "\ny" << 1 << 2;
        QTest::newRow("line across a chunk boundary")
            << QByteArray("a\n") + QByteArray(70000, 'x') + "\nb\n" << 3 << 1 << 1 << QString(70000, QLatin1Char('x')) << 1
            << 1;
    }

    void windows()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, lineCount);
        QFETCH(int, first);
        QFETCH(int, count);
        QFETCH(QString, text);
        QFETCH(int, windowFirst);
        QFETCH(int, windowCount);

        const QString path = writeFile(QStringLiteral("window.txt"), contents);
        BeTextFileReader reader;
        QSignalSpy fileChanged(&reader, &BeTextFileReader::fileChanged);
        QSignalSpy windowChanged(&reader, &BeTextFileReader::windowChanged);

        // Setting a path announces both the file and the window, even on a new reader whose window
        // was empty already.
        reader.setFilePath(path);
        QCOMPARE(fileChanged.count(), 1);
        QCOMPARE(windowChanged.count(), 1);
        QVERIFY(reader.isValid());
        QVERIFY(reader.errorText().isEmpty());
        QCOMPARE(reader.lineCount(), lineCount);
        // Indexing loads no window: the viewer asks for one.
        QCOMPARE(reader.windowCount(), 0);
        QVERIFY(reader.windowText().isEmpty());

        reader.loadWindow(first, count);
        // The second notice is for the loaded window; it is expected for rows with empty text too.
        QCOMPARE(windowChanged.count(), 2);
        QCOMPARE(reader.windowText(), text);
        QCOMPARE(reader.windowFirst(), windowFirst);
        QCOMPARE(reader.windowCount(), windowCount);
    }

    void windowLoadedOnce()
    {
        const QString path = writeFile(QStringLiteral("once.txt"), "a\nb\nc\n");
        BeTextFileReader reader;
        reader.setFilePath(path);
        reader.loadWindow(0, 2);
        QCOMPARE(reader.windowText(), QStringLiteral("a\nb"));

        // Same-sized new contents: a second read would show them.
        writeFile(QStringLiteral("once.txt"), "x\ny\nz\n");
        QSignalSpy windowChanged(&reader, &BeTextFileReader::windowChanged);
        reader.loadWindow(0, 2);
        QCOMPARE(windowChanged.count(), 0);
        QCOMPARE(reader.windowText(), QStringLiteral("a\nb"));

        // Another window reads the file again.
        reader.loadWindow(1, 2);
        QCOMPARE(windowChanged.count(), 1);
        QCOMPARE(reader.windowText(), QStringLiteral("y\nz"));
    }

    void nothingLoadedWithoutAWindow_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("no lines asked") << 0;
        QTest::newRow("negative count") << -3;
    }

    void nothingLoadedWithoutAWindow()
    {
        QFETCH(int, count);
        BeTextFileReader reader;
        reader.setFilePath(writeFile(QStringLiteral("count.txt"), "a\nb\n"));
        QSignalSpy windowChanged(&reader, &BeTextFileReader::windowChanged);
        // A count of zero or less is ignored rather than raised to one line, and no change is
        // announced.
        reader.loadWindow(0, count);
        QCOMPARE(windowChanged.count(), 0);
        QCOMPARE(reader.windowCount(), 0);
    }

    void missingFile()
    {
        // Capturing starts before the path is set, because the failed open is logged inside
        // setFilePath().
        StationTest::LogCapture log;
        const QString path = m_folder.filePath(QStringLiteral("missing.log"));
        BeTextFileReader reader;
        QSignalSpy fileChanged(&reader, &BeTextFileReader::fileChanged);
        reader.setFilePath(path);

        QCOMPARE(fileChanged.count(), 1);
        // The path is kept although the file could not be opened, so the page can still name it
        // beside the error.
        QCOMPARE(reader.filePath(), path);
        QVERIFY(!reader.isValid());
        QCOMPARE(reader.lineCount(), 0);
        QVERIFY(!reader.errorText().isEmpty());
        const auto lines = log.linesContaining(c_openFailure);
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().type == QtCriticalMsg);
        QVERIFY(lines.first().text.contains(path));

        QSignalSpy windowChanged(&reader, &BeTextFileReader::windowChanged);
        // With no lines indexed there is nothing to load, so the window stays empty and no signal
        // follows.
        reader.loadWindow(0, 400);
        QCOMPARE(windowChanged.count(), 0);
        QVERIFY(reader.windowText().isEmpty());
    }

    void fileVanishedAfterIndexing()
    {
        const QString path = writeFile(QStringLiteral("vanishing.log"), numberedLines(10));
        BeTextFileReader reader;
        reader.setFilePath(path);
        reader.loadWindow(0, 3);
        // The removal comes after the first window is loaded, so the next load has an index and a
        // shown window but no file to open.
        QVERIFY(QFile::remove(path));

        StationTest::LogCapture log;
        QSignalSpy fileChanged(&reader, &BeTextFileReader::fileChanged);
        QSignalSpy windowChanged(&reader, &BeTextFileReader::windowChanged);
        reader.loadWindow(5, 3);

        // The window shown stays; only the error text changes, silently.
        QCOMPARE(reader.windowText(), QStringLiteral("0\n1\n2"));
        QCOMPARE(reader.windowFirst(), 0);
        QCOMPARE(reader.windowCount(), 3);
        // Validity describes the index, not the last read: it stays true here while the error text
        // is set, so neither can be derived from the other.
        QVERIFY(reader.isValid());
        QCOMPARE(reader.lineCount(), 10);
        QVERIFY(!reader.errorText().isEmpty());
        QCOMPARE(fileChanged.count(), 0);
        QCOMPARE(windowChanged.count(), 0);
        QCOMPARE(log.count(c_openFailure), 1);
    }

    void samePathAndEmptyPath()
    {
        const QString path = writeFile(QStringLiteral("same.txt"), "a\nb\n");
        BeTextFileReader reader;
        reader.setFilePath(path);
        reader.loadWindow(0, 400);

        QSignalSpy fileChanged(&reader, &BeTextFileReader::fileChanged);
        QSignalSpy windowChanged(&reader, &BeTextFileReader::windowChanged);
        // Setting the path already set does nothing, so the loaded window survives and the file is
        // not indexed again.
        reader.setFilePath(path);
        QCOMPARE(fileChanged.count(), 0);
        QCOMPARE(windowChanged.count(), 0);
        QCOMPARE(reader.windowText(), QStringLiteral("a\nb"));

        reader.setFilePath(QString());
        QCOMPARE(fileChanged.count(), 1);
        QCOMPARE(windowChanged.count(), 1);
        QVERIFY(!reader.isValid());
        QCOMPARE(reader.lineCount(), 0);
        // An empty path means no file rather than a failed one: the reader is invalid as with a
        // missing file, but has no error text.
        QVERIFY(reader.errorText().isEmpty());
        QVERIFY(reader.windowText().isEmpty());
        QCOMPARE(reader.windowCount(), 0);
    }

    void clearForgetsTheFile()
    {
        BeTextFileReader reader;
        QSignalSpy fileChanged(&reader, &BeTextFileReader::fileChanged);
        QSignalSpy windowChanged(&reader, &BeTextFileReader::windowChanged);
        // Clearing a reader that holds nothing must stay silent.
        reader.clear();
        QCOMPARE(fileChanged.count(), 0);
        QCOMPARE(windowChanged.count(), 0);

        const QString path = writeFile(QStringLiteral("clear.txt"), numberedLines(5));
        reader.setFilePath(path);
        reader.loadWindow(2, 2);
        reader.clear();
        // The file notices come from setFilePath() and clear(). The window has three: one from
        // each of those and one from loadWindow().
        QCOMPARE(fileChanged.count(), 2);
        QCOMPARE(windowChanged.count(), 3);
        QVERIFY(reader.filePath().isEmpty());
        QVERIFY(!reader.isValid());
        QCOMPARE(reader.lineCount(), 0);
        QVERIFY(reader.windowText().isEmpty());
        QCOMPARE(reader.windowFirst(), 0);
        QCOMPARE(reader.windowCount(), 0);

        // The same file shows again after a clear.
        reader.setFilePath(path);
        QCOMPARE(reader.lineCount(), 5);
    }

    void windowBound_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");

        const int budget = int(BeTextFileReader::c_maxWindowBytes);
        const QByteArray huge(3 * budget, 'x');
        // Three lines share the budget: a third of it, 349525 bytes, each.
        const int third = budget / 3;
        // The huge line gets only its own third, 349525 characters; what "a" and "b" leave unused
        // of their shares is not passed on to it.
        QTest::newRow("one huge line among short ones")
            << QByteArray("a\n" + huge + "\nb\n") << 0 << 400
            << QStringLiteral("a\n") + QString(third, QLatin1Char('x')) + QStringLiteral("\nb");
        // A single line has the whole budget to itself, so a third of this file is shown.
        QTest::newRow("a file without line feeds") << huge << 0 << 400 << QString(budget, QLatin1Char('x'));
        // An odd share falls inside a two-byte character: the whole
        // characters before it are kept.
        QByteArray accents;
        for (int i = 0; i < budget; ++i)
            accents += "\xc3\xa9";
        // A share of 349525 bytes holds 174762 two-byte characters, 349524 bytes, and half of the
        // next one, which is dropped.
        QTest::newRow("cut on a character boundary")
            << QByteArray("a\n" + accents + "\nb\n") << 0 << 3
            << QStringLiteral("a\n") + QString((third - 1) / 2, QChar(0x00e9)) + QStringLiteral("\nb");
        QTest::newRow("short lines of the same file read whole")
            << QByteArray("a\n" + huge + "\nb\nc\n") << 2 << 400 << QStringLiteral("b\nc");
    }

    // However long its lines, a window reads a bounded number of bytes and
    // still holds one text line per file line.
    void windowBound()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, first);
        QFETCH(int, count);
        QFETCH(QString, text);

        const QString path = writeFile(QStringLiteral("long-lines.log"), contents);
        StationTest::LogCapture log;
        BeTextFileReader reader;
        reader.setFilePath(path);
        reader.loadWindow(first, count);

        QCOMPARE(reader.windowText().size(), text.size());
        QCOMPARE(reader.windowText(), text);
        QCOMPARE(reader.windowText().count(QLatin1Char('\n')), reader.windowCount() - 1);
        const bool shortened = contents.size() > BeTextFileReader::c_maxWindowBytes && first == 0;
        QCOMPARE(log.count(QStringLiteral("BeTextFileReader: long lines shortened in")), shortened ? 1 : 0);
    }

    // The window never reads past the bytes indexed, however the file
    // changed since: appended bytes wait for the next indexing, and a
    // shrunk file gives what is left.
    void fileChangedAfterIndexing()
    {
        const QString path = writeFile(QStringLiteral("growing.log"), "0\n1\n2\n3\n4\n");
        BeTextFileReader reader;
        reader.setFilePath(path);
        QCOMPARE(reader.lineCount(), 5);

        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        QVERIFY(file.write(QByteArray(int(4 * BeTextFileReader::c_maxWindowBytes), 'x')) > 0);
        // Closing flushes the appended bytes to disk, so the reader really meets a longer file.
        file.close();
        // The index ends at byte 10, so the last line stops there, although the appended bytes
        // follow directly.
        reader.loadWindow(3, 400);
        QCOMPARE(reader.windowText(), QStringLiteral("3\n4"));
        QCOMPARE(reader.windowCount(), 2);

        QVERIFY(file.resize(4));
        reader.loadWindow(1, 400);
        QCOMPARE(reader.windowText(), QStringLiteral("1"));
        reader.loadWindow(4, 1);
        QVERIFY(reader.windowText().isEmpty());
        QCOMPARE(reader.windowFirst(), 4);
        QVERIFY(reader.isValid());
    }

    void lineIndexBound_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("lastEnded");
        QTest::addColumn<bool>("truncated");
        QTest::addColumn<QString>("lastLine");

        // The two-million-and-first line "b" is cut, and the last indexed
        // line ends where the index stopped: "b" is never shown.
        QTest::newRow("2,000,001 lines") << 2000001 << true << true << "a";
        // Without its line feed "b" is still a line of its own, so the index is truncated just the
        // same.
        QTest::newRow("2,000,001 lines, the last not ended") << 2000001 << false << true << "a";
        // The line feed that ends the file cuts nothing.
        QTest::newRow("2,000,000 lines") << 2000000 << true << false << "b";
        QTest::newRow("2,000,000 lines, the last not ended") << 2000000 << false << false << "b";
    }

    void lineIndexBound()
    {
        QFETCH(int, lines);
        QFETCH(bool, lastEnded);
        QFETCH(bool, truncated);
        QFETCH(QString, lastLine);

        const QString path = writeLargeFile(QStringLiteral("large.log"), lines, 'b', lastEnded);
        StationTest::LogCapture log;
        BeTextFileReader reader;
        reader.setFilePath(path);

        QVERIFY(reader.isValid());
        // The count is the limit in all rows, so it cannot tell a truncated file from one that
        // just fits; the warning does.
        QCOMPARE(reader.lineCount(), BeTextFileReader::c_maxLines);
        const auto warnings = log.linesContaining(QStringLiteral("line index truncated"));
        QCOMPARE(warnings.size(), truncated ? 1 : 0);
        if (truncated) {
            QVERIFY(warnings.first().type == QtWarningMsg);
            QVERIFY2(warnings.first().text.contains(c_truncation), qPrintable(warnings.first().text));
        }

        // Starting at the last indexed line, 1,999,999, a request for 400 lines can give only one.
        reader.loadWindow(reader.lineCount() - 1, 400);
        QCOMPARE(reader.windowFirst(), BeTextFileReader::c_maxLines - 1);
        QCOMPARE(reader.windowCount(), 1);
        QCOMPARE(reader.windowText(), lastLine);

        reader.loadWindow(reader.lineCount() - 400, 400);
        QCOMPARE(reader.windowCount(), 400);
        // 400 one-character lines and the 399 line feeds between them make 799 characters.
        QCOMPARE(reader.windowText().size(), 400 * 2 - 1);
        QVERIFY(reader.windowText().endsWith(QLatin1String("a\n") + lastLine));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc output has to be
// included below, because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestBeTextFileReader)
#include "tst_be_text_file_reader.moc"
