#pragma once

#include <test_support/environment_guard.h>
#include <test_support/temporary_station.h>
#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>
#include <utilities/printing/d_print_system.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTranslator>

#include <csignal>
#include <list>
#include <sys/types.h>

namespace ReportTest {

//! What the operator reads when the print system refused a print with \a commandText.
inline QString refused(const QString &commandText)
{
    DPrintProblem problem;
    problem.kind = DPrintProblem::Failed;
    problem.commandText = commandText;
    return problem.operatorText();
}

//! What the operator reads when the print system's commands are missing.
inline QString notInstalled()
{
    DPrintProblem problem;
    problem.kind = DPrintProblem::NotInstalled;
    return problem.operatorText();
}

/*!
 * Delivers what this thread's event queue holds and what that posts in
 * turn: a notice passed on through the queue has then arrived.
 */
inline void deliverPostedEvents()
{
    for (int hop = 0; hop < 4; ++hop)
        QCoreApplication::processEvents();
}

/*!
 * A reports folder holding a.pdf, b.PDF and c.txt, b the most recently
 * modified, and an empty local save folder beside it.
 */
struct ReportFolders
{
    ReportFolders()
    {
        const QDateTime now = QDateTime::currentDateTime();
        setTime(station.writeFile(QStringLiteral("reports/a.pdf"), "%PDF-1.4 a"), now.addSecs(-3600));
        setTime(station.writeFile(QStringLiteral("reports/b.PDF"), "%PDF-1.4 b"), now.addSecs(-60));
        setTime(station.writeFile(QStringLiteral("reports/c.txt"), "not a report"), now);
        station.makeFolder(QStringLiteral("local"));
    }

    static void setTime(const QString &path, const QDateTime &time)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(time, QFileDevice::FileModificationTime))
            qFatal("cannot set the modification time of %s", qPrintable(path));
    }

    QString reports() const { return station.filePath(QStringLiteral("reports")); }
    QString local() const { return station.filePath(QStringLiteral("local")); }
    //! The canonical path of the report file \a name.
    QString canonical(const QString &name) const
    {
        return QFileInfo(station.filePath(QStringLiteral("reports/") + name)).canonicalFilePath();
    }

    StationTest::TemporaryStation station;
};

/*!
 * The fake "lp" (and "lpstat", which answers that its job printed) of
 * tests/fake_lp first on PATH while it lives, set up by
 * pairs of FAKE_LP_* names without their prefix and values (MODE, STDERR,
 * EXIT_CODE; see the script). With NotOnPath, PATH holds only an empty
 * folder: there is no "lp" to start.
 */
class FakeLp
{
public:
    enum Lookup { OnPath, NotOnPath };

    explicit FakeLp(const QByteArrayList &settings = {}, Lookup lookup = OnPath)
        : m_path("PATH",
            lookup == OnPath
                ? QFile::encodeName(StationTest::sourcePath(QStringLiteral(STATION_TEST_SOURCE_FOLDER "/fake_lp")))
                    + ":" + qgetenv("PATH")
                : QFile::encodeName(m_records.makeFolder(QStringLiteral("bin-without-lp"))))
        , m_arguments("FAKE_LP_ARGUMENTS", QFile::encodeName(m_records.filePath(QStringLiteral("arguments"))))
        , m_pid("FAKE_LP_PID", QFile::encodeName(m_records.filePath(QStringLiteral("pid"))))
    {
        for (int setting = 0; setting + 1 < settings.size(); setting += 2) {
            m_names.push_back("FAKE_LP_" + settings.at(setting));
            m_settings.emplace_back(m_names.back().constData(), settings.at(setting + 1));
        }
    }

    //! The arguments of the last print, one per entry; empty when none ran.
    QStringList arguments() const
    {
        const QByteArray text = m_records.readFile(QStringLiteral("arguments"));
        QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
        lines.removeLast(); // after the last line end
        return text.isEmpty() ? QStringList() : lines;
    }
    bool ran() const { return QFile::exists(m_records.filePath(QStringLiteral("arguments"))); }

    //! Waits until the print has started and set itself up; its process id, or 0.
    pid_t waitForStart() const
    {
        const QString file = m_records.filePath(QStringLiteral("pid"));
        if (!StationTest::waitUntil([&] { return QFile::exists(file); }))
            return 0;
        return pid_t(m_records.readFile(QStringLiteral("pid")).trimmed().toLongLong());
    }

    //! Whether the process \a pid still exists (a zombie counts: nobody reaped it).
    static bool exists(pid_t pid) { return pid > 0 && ::kill(pid, 0) == 0; }

private:
    StationTest::TemporaryStation m_records;
    StationTest::EnvironmentGuard m_path;
    StationTest::EnvironmentGuard m_arguments;
    StationTest::EnvironmentGuard m_pid;
    // The guards keep the names they were given, so the names stay here.
    std::list<QByteArray> m_names;
    std::list<StationTest::EnvironmentGuard> m_settings;
};

//! The report screen's texts of report_texts.ts, in use while it lives.
class ReportTexts
{
public:
    ReportTexts()
    {
        if (!m_translator.load(QStringLiteral("report_texts"),
                StationTest::buildPath(QStringLiteral(STATION_TEST_TRANSLATIONS_FOLDER))))
            qFatal("report_texts.qm is missing");
        QCoreApplication::installTranslator(&m_translator);
    }
    ~ReportTexts() { QCoreApplication::removeTranslator(&m_translator); }

private:
    QTranslator m_translator;
};

} // namespace ReportTest
