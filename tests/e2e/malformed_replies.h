#pragma once

#include <controller_simulation/modbus_tcp_peer.h>

#include <QString>
#include <QTest>

namespace StationTest {

//! Data rows "fault" (a ControllerSimulation::ModbusTcpPeer::Fault) and "logged" (the driver's word for it), one per malformed reply.
inline void addMalformedReplyRows()
{
    using Fault = ControllerSimulation::ModbusTcpPeer::Fault;
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("logged");
    QTest::newRow("wrong transaction id") << int(Fault::WrongTransactionId) << QStringLiteral("UNEXPECTED TRANSACTION ID");
    QTest::newRow("short frame") << int(Fault::ShortFrame) << QStringLiteral("REPLY SIZE TOO SHORT");
    QTest::newRow("exception code") << int(Fault::ExceptionCode) << QStringLiteral("EXCEPTION");
}

} // namespace StationTest
