#pragma once

#include <test_support/pseudo_terminal.h>
#include <test_support/wait_helpers.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>

namespace StahlwilleTest {

/*!
 * A Stahlwille wrench on the master side of a pseudo-terminal pair: it
 * reads the command frames the station writes (serial ID, three letters,
 * arguments, CR), records every byte, and answers as a wrench does, each
 * answer line ending in CR LF:
 *
 * - "CLR": "<serial>OK"; right after it handed out a record, "<serial>OK"
 *   and then "<serial>None Saved", so that the station's polling resumes;
 * - "GDS": the next queued record, else "<serial>None Saved";
 * - "BAT": "<serial> 3.9V";
 * - "DEL", "LCK", "UCK", "DKS", "EKS": "<serial>OK";
 * - "SET", "STA", "SAT", "SEA": "<serial>ParseOK".
 *
 * setAnswer() replaces the answer of a command (an empty list: silence).
 * Frames for another serial ID are recorded and left unanswered. The
 * master side is read on a short timer of the test's event loop: nothing
 * waits, and the test waits on frames() growing.
 */
class WrenchSimulator : public QObject
{
    Q_OBJECT

public:
    WrenchSimulator(StationTest::PseudoTerminal &line, const QByteArray &serialId, QObject *parent = nullptr);

    //! Every byte the station wrote, in order.
    QByteArray received() const { return m_received; }
    //! Each frame the station wrote, without its CR.
    QList<QByteArray> frames() const { return m_frames; }
    //! The indexes in frames() of the polls answered with a queued record.
    QList<int> recordPolls() const { return m_recordPolls; }
    //! The frames whose command is \a letters.
    int count(const QByteArray &letters) const;
    bool waitForFrames(int count, int timeoutMs = StationTest::c_eventuallyMs);
    //! Waits until \a count frames of the command \a letters came.
    bool waitForCommand(const QByteArray &letters, int count, int timeoutMs = StationTest::c_eventuallyMs);

    //! The answer lines (without CR LF) to \a letters, in place of the wrench's own.
    void setAnswer(const QByteArray &letters, const QList<QByteArray> &lines);
    //! The next "GDS" hands out \a record (a line without CR LF).
    void queueRecord(const QByteArray &record);
    //! Writes \a bytes as they are, as the wrench's own doing.
    bool send(const QByteArray &bytes);
    //! Forgets what was received.
    void clearReceived();

private slots:
    void readLine();

private:
    void answer(const QByteArray &frame);
    void sendLine(const QByteArray &line);

    StationTest::PseudoTerminal &m_line;
    QByteArray m_serialId;
    QTimer m_reader;
    QByteArray m_received;
    QByteArray m_pending;
    QList<QByteArray> m_frames;
    QHash<QByteArray, QList<QByteArray>> m_answers;
    QList<QByteArray> m_records;
    bool m_recordHandedOut = false;
    QList<int> m_recordPolls;
};

} // namespace StahlwilleTest
