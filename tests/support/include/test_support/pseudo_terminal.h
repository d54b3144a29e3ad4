#pragma once

#include <QByteArray>
#include <QString>

namespace StationTest {

/*!
 * A pseudo-terminal pair standing in for a device's serial line (a barcode
 * scanner, a wrench): the code under test opens slaveName(), the test
 * writes the device's bytes on the master side and reads there what the
 * code under test wrote.
 *
 * The pair holds the slave open itself, in raw mode, so that the master
 * keeps working while the port under test is closed and reopened.
 */
class PseudoTerminal
{
public:
    //! How the line is set up now, as the last program that opened the slave side left it.
    struct LineSettings
    {
        int baudRate = -1;  //!< bits per second, the same both ways; -1 when the two directions differ
        int dataBits = 0;   //!< 5 to 8
        char parity = '?';  //!< 'N' none, 'E' even, 'O' odd, 'S' space, 'M' mark
        int stopBits = 0;   //!< 1 or 2
        bool hardwareFlowControl = false; //!< RTS/CTS
        bool softwareFlowControl = false; //!< XON/XOFF
    };


    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool isValid() const { return m_master >= 0; }
    QString slaveName() const { return m_slaveName; }
    //! Writes all of \a bytes on the master side; false on an error.
    bool write(const QByteArray &bytes);
    //! What the code under test wrote on the slave side and the test has not read yet; never blocks.
    QByteArray readAvailable();
    /*!
     * The bytes written on the master side that the slave side has not read
     * yet; -1 on an error. A test that waits for 0 after a write knows that
     * the code under test took those bytes in a read of their own.
     */
    int unreadBytes() const;
    //! Closes the master side, as a device that goes away: the slave side then reads an error.
    void closeMaster();
    //! The line's current settings; a baud rate of 0 when they cannot be read.
    LineSettings lineSettings() const;
    //! How many descriptors of this process are open on the slave side, the pair's own included.
    int slaveDescriptors() const;

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slaveName;
};

} // namespace StationTest
