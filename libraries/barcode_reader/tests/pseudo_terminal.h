#pragma once

#include <QByteArray>
#include <QString>

namespace BarcodeTest {

/*!
 * A pseudo-terminal pair standing in for the scanner's serial line: the
 * code under test opens slaveName(), the test writes the scanner's bytes on
 * the master side.
 *
 * The pair holds the slave open itself, in raw mode, so that the master
 * keeps working while the port under test is closed and reopened.
 */
class PseudoTerminal
{
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool isValid() const { return m_master >= 0; }
    QString slaveName() const { return m_slaveName; }
    //! Writes all of \a bytes on the master side; false on an error.
    bool write(const QByteArray &bytes);

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slaveName;
};

} // namespace BarcodeTest
