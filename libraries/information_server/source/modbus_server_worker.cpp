#include "modbus_server_worker.h"

#include "read_only_modbus_server.h"

#include <d_utilities_log.h>

#include <QModbusDataUnit>

#include <array>
#include <atomic>

namespace {

const QString c_listenAddress = QStringLiteral("0.0.0.0");
constexpr int c_serverAddress = 1;

std::atomic<quint16> s_listenPort { ModbusServer::c_defaultPort };

// The registers plant systems read.
enum HoldingRegister {
    CeRegSequenceRunning = 0,
    CeRegLastRunResult = 1,
    CeRegCurrentStepIndex = 2,
    CeRegStepType = 3,
    CeRegLastStepStatus = 4,
};

constexpr quint16 c_resultOk = 2;
constexpr quint16 c_resultNok = 3;

/*
 * Codes of the sequence statuses 1 to 11 (running, paused, ..., success,
 * failure): 1 marks a running sequence, 2 and 3 the result of a finished
 * run; every other status, listed or not, means "not running".
 */
constexpr std::array<quint16, 11> c_sequenceStatusCodes { 1, 0, 0, 0, 0, 0, 0, 0, 0, c_resultOk, c_resultNok };

const QHash<QString, quint16> &stepTypeCodes()
{
    static const QHash<QString, quint16> c_stepTypeCodes {
        { QString(), 0 },
        { QStringLiteral("userInput"), 1 },
        { QStringLiteral("picking"), 2 },
        { QStringLiteral("switch"), 3 },
        { QStringLiteral("tightening"), 4 },
        { QStringLiteral("labelPrint"), 5 },
        { QStringLiteral("photoInput"), 6 },
        { QStringLiteral("digitalInput"), 7 },
        { QStringLiteral("digitalOutput"), 8 },
        { QStringLiteral("analogInput"), 9 },
        { QStringLiteral("message"), 10 },
        { QStringLiteral("buttonInput"), 11 },
        { QStringLiteral("inputPolling"), 12 },
        { QStringLiteral("stopInputPolling"), 13 },
        { QStringLiteral("variablesExtractor"), 14 },
        { QStringLiteral("externalData"), 15 },
        { QStringLiteral("vision"), 16 },
        { QStringLiteral("measurement"), 17 },
    };
    return c_stepTypeCodes;
}

} // namespace

ModbusServer::ModbusServer(QObject *parent)
    : QObject(parent)
    , m_modbusDevice(new ReadOnlyModbusTcpServer(this))
{
    m_modbusDevice->setConnectionParameter(QModbusDevice::NetworkAddressParameter, c_listenAddress);
    m_modbusDevice->setConnectionParameter(QModbusDevice::NetworkPortParameter, listenPort());
    m_modbusDevice->setServerAddress(c_serverAddress);

    m_commands.insert(QStringLiteral("sequenceStatus"), &ModbusServer::applySequenceStatus);
    m_commands.insert(QStringLiteral("currentStepIndex"), &ModbusServer::applyCurrentStepIndex);
    m_commands.insert(QStringLiteral("lastStepStatus"), &ModbusServer::applyLastStepStatus);
    m_commands.insert(QStringLiteral("stepType"), &ModbusServer::applyStepType);
}

quint16 ModbusServer::listenPort()
{
    return s_listenPort;
}

void ModbusServer::setListenPort(quint16 port)
{
    s_listenPort = port != 0 ? port : c_defaultPort;
}

quint16 ModbusServer::port() const
{
    return static_cast<quint16>(m_modbusDevice->connectionParameter(QModbusDevice::NetworkPortParameter).toUInt());
}

void ModbusServer::setPort(quint16 port)
{
    if (port != 0)
        m_modbusDevice->setConnectionParameter(QModbusDevice::NetworkPortParameter, port);
}

ModbusServer::~ModbusServer()
{
    if (m_modbusDevice)
        m_modbusDevice->disconnectDevice();
}

void ModbusServer::sltStartServer()
{
    if (!m_modbusDevice->connectDevice()) {
        const QString message = QStringLiteral("[ModbusServer] ERROR: Modbus server connection error, ip = ")
            + m_modbusDevice->connectionParameter(QModbusDevice::NetworkAddressParameter).toString();
        D_LOG(critical) << qUtf8Printable(message);
        return;
    }

    m_modbusDevice->setMap(ReadOnlyModbusTcpServer::statusRegisterMap());

    for (int address : { CeRegSequenceRunning, CeRegLastRunResult, CeRegLastStepStatus, CeRegStepType,
                         CeRegCurrentStepIndex })
        writeRegister(address, 0);
    emit sigServerReady();
}

void ModbusServer::sltUpdateStatus(const QVariantMap &data)
{
    // The map's own order is ascending: "currentStepIndex", "lastStepStatus",
    // "sequenceStatus", "stepType". The registers depend on it: the sequence
    // status clears the step index unless the run is going on, and clears the
    // step type, which the last step started then writes again.
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
        const Handler handler = m_commands.value(it.key(), nullptr);
        if (!handler) {
            D_LOG(critical) << "ERROR: command name not found";
            continue;
        }
        (this->*handler)(it.value());
    }
}

void ModbusServer::applySequenceStatus(const QVariant &value)
{
    const uint status = value.toUInt();
    const quint16 code = (status >= 1 && status <= c_sequenceStatusCodes.size())
        ? c_sequenceStatusCodes.at(status - 1)
        : quint16(0);

    if (code == c_resultOk || code == c_resultNok) {
        writeRegister(CeRegLastRunResult, code);
        writeRegister(CeRegSequenceRunning, 0);
        writeRegister(CeRegCurrentStepIndex, 0);
        writeRegister(CeRegStepType, 0);
        return;
    }
    writeRegister(CeRegSequenceRunning, code);
    if (code == 0) {
        writeRegister(CeRegStepType, 0);
        writeRegister(CeRegCurrentStepIndex, 0);
    }
}

void ModbusServer::applyCurrentStepIndex(const QVariant &value)
{
    writeRegister(CeRegCurrentStepIndex, quint16(value.toUInt() & 0xFFFF));
}

void ModbusServer::applyLastStepStatus(const QVariant &value)
{
    writeRegister(CeRegLastStepStatus, value.toBool() ? c_resultOk : c_resultNok);
}

void ModbusServer::applyStepType(const QVariant &value)
{
    writeRegister(CeRegStepType, stepTypeCodes().value(value.toString(), 0));
}

void ModbusServer::writeRegister(int address, quint16 value)
{
    m_modbusDevice->setData(QModbusDataUnit::HoldingRegisters, quint16(address), value);
}
