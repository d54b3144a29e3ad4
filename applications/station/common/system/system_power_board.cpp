/*
 * Sends one command text to the power board over the serial port, at 115200 baud with eight data
 * bits, no parity and one stop bit, opening and closing the port for each call.
 */
#include <station/common/system/system.h>
#include <station/common/system/system_platform_p.h>

#include <utilities/logging/d_utilities_log.h>

#include <QSerialPort>

void System::sendCommandToPowerManagement(const QString &command)
{
    QSerialPort port(m_platform->powerDevice);
    port.setBaudRate(QSerialPort::Baud115200, QSerialPort::AllDirections);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    if (!port.open(QIODevice::ReadWrite)) {
        D_LOG(critical) << "ERROR: Error opening serial port:" << port.errorString();
        return;
    }
    // write() may only queue the bytes; without the wait below, closing the port at once could
    // drop them.
    port.write(command.toUtf8());
    // A board that does not take the bytes in time is not waited for longer.
    port.waitForBytesWritten(SystemPlatform::c_powerBoardWriteTimeoutMs);
    port.close();
}
