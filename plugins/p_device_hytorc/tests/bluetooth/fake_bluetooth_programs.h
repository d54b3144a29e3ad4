#pragma once

#include <test_support/environment_guard.h>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

namespace HytorcBluetoothTest {

/*!
 * Fake `bluetoothctl`, `rfcomm`, `stdbuf` and `timeout` in a folder that
 * becomes the whole PATH for the object's life, so no real program can run
 * and nothing on the machine changes.
 *
 * Each fake logs its call, prints the answer the test chose for its
 * sub-command ("bluetoothctl power", "bluetoothctl scan", "rfcomm bind", …;
 * the answers of one sub-command are used in turn, the last one staying)
 * and exits with its code, or crashes, or never ends. The fake `stdbuf` and
 * `timeout` run the command they wrap; the fake "rfcomm bind" creates the
 * device file the test names, or a link to a pseudo-terminal's slave.
 *
 * \code
 * FakeBluetoothPrograms programs(folder);
 * QVERIFY(programs.install());
 * programs.setAnswers("bluetoothctl power", { Answer::says("Changing power on succeeded\n") });
 * ... run the code under test ...
 * QCOMPARE(programs.calls().first(), (QStringList { "bluetoothctl", "remove", "AA:BB:CC:DD:EE:FF" }));
 * \endcode
 */
class FakeBluetoothPrograms
{
public:
    struct Answer
    {
        //! Written in turn, each flushed on its own, so a reader may get them in separate reads.
        QList<QByteArray> chunks;
        int exitCode = 0;
        bool hang = false;
        bool crash = false;

        static Answer says(const QByteArray &output, int exitCode = 0) { return { { output }, exitCode, false, false }; }
        static Answer inChunks(const QList<QByteArray> &chunks) { return { chunks, 0, false, false }; }
        //! Prints \a output, then never ends.
        static Answer hangs(const QByteArray &output = QByteArray()) { return { { output }, 0, true, false }; }
        //! Prints \a output, then dies of a signal.
        static Answer crashes(const QByteArray &output = QByteArray()) { return { { output }, 0, false, true }; }
    };

    static QStringList allPrograms();

    //! The fakes \a programs (all four unless told) in \a folder, which must exist.
    explicit FakeBluetoothPrograms(const QString &folder, const QStringList &programs = allPrograms());
    ~FakeBluetoothPrograms();

    //! Writes the fakes and makes their folder the whole PATH; false when that failed.
    bool install();

    //! The answers of \a key ("bluetoothctl devices", "timeout" is never a key: it runs what it wraps).
    bool setAnswers(const QString &key, const QList<Answer> &answers);
    //! What "rfcomm bind" creates: an empty file at \a path, or a link at \a path to \a linkTo.
    bool setBindCreates(const QString &path, const QString &linkTo = QString());

    /*!
     * The programs the code under test started, each as its name and
     * arguments, oldest first; what the fake wrappers ran is left out.
     */
    QList<QStringList> calls() const;
    //! The process id of each of those calls, in the same order.
    QList<qint64> processIds() const;
    //! How many calls the code under test made so far.
    int callCount() const { return calls().size(); }

    QString folder() const { return m_folder; }

private:
    bool writeAnswers() const;
    QList<QJsonObject> entries() const;

    QString m_folder;
    QStringList m_programs;
    QVariantMap m_answers;
    std::unique_ptr<StationTest::EnvironmentGuard> m_path;
};

} // namespace HytorcBluetoothTest
