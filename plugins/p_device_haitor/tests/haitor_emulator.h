#pragma once

#include <test_support/pseudo_terminal.h>
#include <test_support/wait_helpers.h>

#include <QByteArray>
#include <QByteArrayList>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>

namespace HaitorTest {

/*!
 * A Haitor radio module with its Norbar wrench on the master side of a
 * pseudo-terminal pair. It reads the lines the station writes (ended by
 * CR LF), records them, and answers as the module and the wrench do,
 * every line ended by CR LF:
 *
 * - "ATS": one "RESP <mac> x <sn> <rssi>" line per module in the air,
 *   heard again every 50 ms while the scan goes on, as a module's inquiry
 *   keeps reporting, until the station hangs up ("ATH") or dials ("ATD"):
 *   a station that starts listening once its scan is written still hears
 *   the modules, however late it listens;
 * - "ATH": "ATH"; "ATD <address>": "ATD <address>" and "DATA";
 * - "DT:1", "RE:1", "DI:C": "OK:1"; "DT:0": "OK:0"; "SC:TL:2": "OK:2";
 * - "IDLE": "OK"; "TR:C": the current program record; "TR:N": "OK",
 *   the next program becoming current (the first after the last).
 *
 * setAnswer() replaces the answer to a line (an empty list: silence). Answers
 * to one line go out in one write; with setSplit(), each answer line goes
 * out in two writes instead, each once the station has read the one
 * before. The master side is read on a short timer of
 * the test's event loop: nothing blocks, and the test waits on lines().
 */
class HaitorEmulator : public QObject
{
    Q_OBJECT

public:
    HaitorEmulator(StationTest::PseudoTerminal &line, QObject *parent = nullptr);

    //! A module heard by the scan.
    void addModule(const QByteArray &mac, const QByteArray &serial, const QByteArray &rssi);
    //! The wrench's program records, as "TR:C" answers them ("OK:" and the fields).
    void setPrograms(const QByteArrayList &records) { m_programs = records; m_current = 0; }
    void setAnswer(const QByteArray &line, const QByteArrayList &answer) { m_answers.insert(line, answer); }
    void setSplit(bool split) { m_split = split; }

    //! Every line the station wrote, without CR LF.
    QByteArrayList lines() const { return m_lines; }
    bool waitForLines(int count, int timeoutMs = StationTest::c_eventuallyMs);
    //! Writes \a bytes as they are, as the wrench's own doing.
    bool send(const QByteArray &bytes);

private slots:
    void readStation();

private:
    QByteArrayList answerTo(const QByteArray &line);
    void answer(const QByteArrayList &lines);

    StationTest::PseudoTerminal &m_line;
    QTimer m_reader;
    QByteArray m_pending;
    QByteArrayList m_lines;
    QByteArrayList m_modules;
    QByteArrayList m_programs;
    int m_current = 0;
    QHash<QByteArray, QByteArrayList> m_answers;
    bool m_split = false;
    //! The pieces of split answers not written yet.
    QByteArrayList m_outgoing;
    //! While a scan goes on: its answer, and the time since it was last sent.
    bool m_scanning = false;
    QByteArrayList m_scanAnswer;
    QElapsedTimer m_scanHeard;
};

} // namespace HaitorTest
