#include "d_worker_modbus.h"

#include <utilities/tools/d_utilities_conversions.h>
#include <utilities/logging/d_utilities_log.h>

#include <QHostAddress>
#include <QTcpSocket>

namespace ModbusDriver {

using namespace ModbusUtilities;

namespace {

const QString c_funcCode = QStringLiteral("funcCode");
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_data = QStringLiteral("data");
const QString c_keepAliveFunction = QStringLiteral("keepAliveFunction");
const QString c_readPrefix = QStringLiteral("modbus_read_");
const QString c_deviceInformation = QStringLiteral("modbus_device_information");

constexpr int c_keepAliveIntervalMs = 5000;
constexpr int c_defaultHttpPort = 80;

const QString c_malformed = QStringLiteral("Malformed answer from the device");

//! A failed exchange, with the reason its caller's callers show the operator.
QVariantMap refused(const QString &details)
{
    return { { c_doneOk, false }, { QStringLiteral("errDetails"), details } };
}

//! The device's own refusal, with the meaning of its exception code.
QString exceptionDetails(const QByteArray &reply)
{
    const int code = reply.size() > 8 ? quint8(reply.at(8)) : 0;
    const char *meaning = nullptr;
    switch (code) {
    case 1: meaning = "illegal function"; break;
    case 2: meaning = "illegal data address"; break;
    case 3: meaning = "illegal data value"; break;
    case 4: meaning = "server device failure"; break;
    case 5: meaning = "acknowledge"; break;
    case 6: meaning = "server device busy"; break;
    case 8: meaning = "memory parity error"; break;
    case 10: meaning = "gateway path unavailable"; break;
    case 11: meaning = "gateway target device failed to respond"; break;
    default: break;
    }
    const QString text = QStringLiteral("The device answered with Modbus exception %1").arg(code);
    return meaning ? text + QStringLiteral(" (%1)").arg(QLatin1String(meaning)) : text;
}

} // namespace

DWorkerModbus::DWorkerModbus(const QString &name)
    : DAbstractWorker(name)
{
    for (const char *type : { "coilsRegister", "inputStatus", "holdingRegisters", "inputRegisters" })
        declareFunction(c_readPrefix + QLatin1String(type), DWorkerFunction(this, &DWorkerModbus::readRegisters));
    declareFunction(QStringLiteral("modbus_write_coilsRegister"),
                    DWorkerFunction(this, &DWorkerModbus::writeSingleCoil));
    declareFunction(QStringLiteral("modbus_write_singleRegister"),
                    DWorkerFunction(this, &DWorkerModbus::writeSingleRegister));
    declareFunction(QStringLiteral("modbus_write_multipleCoils"), DWorkerFunction(this, &DWorkerModbus::writeMultiple));
    declareFunction(QStringLiteral("modbus_write_multipleRegisters"),
                    DWorkerFunction(this, &DWorkerModbus::writeMultiple));
    declareFunction(c_deviceInformation, DWorkerFunction(this, &DWorkerModbus::readDeviceInformation));
    setKeepAliveFunction(c_deviceInformation, QVariantMap(), c_keepAliveIntervalMs);
    setFrameCapacity(MaxFrameSize);
}

bool DWorkerModbus::isConnected()
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

bool DWorkerModbus::takeRequestParameters(quint64 orderId, const QVariantMap &in)
{
    if (in.isEmpty()) {
        D_LOG(critical) << "ERROR: OrderId =" << orderId << ",  Empty parameters";
        return false;
    }
    m_requestParameters = in;
    return true;
}

bool DWorkerModbus::readRegisters(quint64 orderId, const QVariantMap &in, QVariantMap &out)
{
    if (!takeRequestParameters(orderId, in))
        return false;
    bool found = false;
    bool codeValid = false;
    quint16 functionCode = 0;
    if (in.contains(c_keepAliveFunction)) {
        // A keep-alive installed by "connect" names its read function in full.
        const QString registerType = in.value(c_keepAliveFunction).toString().section(c_readPrefix, 1);
        functionCode = functionCodeFromRegisterType(registerType);
        m_requestParameters.insert(c_funcCode, functionCode);
        found = true;
        codeValid = true;
    } else {
        functionCode = getFunctionCode(orderId, m_requestParameters, &found, &codeValid);
    }
    bool registerValid = false;
    const quint16 address = getRegister(orderId, m_requestParameters, &found, &registerValid);

    int frameLength = -1;
    if (found && codeValid && registerValid) {
        const quint16 quantity = getDataSize(orderId, m_requestParameters);
        frameLength = buildReadRequest(functionCode, m_request, m_unitId, address, quantity);
    }
    return sendRequest(orderId, frameLength, out);
}

QList<quint16> DWorkerModbus::singleWriteValues(quint64 orderId, bool *found, bool *valid)
{
    const QList<quint16> values = getData(orderId, m_requestParameters, found, valid);
    // A value that is there but not a number has been named by the reader.
    if (values.isEmpty() && !m_requestParameters.contains(c_data))
        D_LOG(critical) << "ERROR: data is empty";
    return values;
}

bool DWorkerModbus::writeSingleCoil(quint64 orderId, const QVariantMap &in, QVariantMap &out)
{
    if (!takeRequestParameters(orderId, in))
        return false;
    // The request is function 5 whatever the input names, and so is its echo.
    m_requestParameters.insert(c_funcCode, int(WriteSingleCoil));
    bool found = false;
    bool valid = false;
    int frameLength = -1;
    const quint16 address = getRegister(orderId, m_requestParameters, &found, &valid);
    if (found && valid) {
        const QList<quint16> values = singleWriteValues(orderId, &found, &valid);
        if (valid && !values.isEmpty())
            frameLength = buildWriteSingleCoilRequest(m_request, m_unitId, address, values.first() != 0);
    }
    return sendRequest(orderId, frameLength, out);
}

bool DWorkerModbus::writeSingleRegister(quint64 orderId, const QVariantMap &in, QVariantMap &out)
{
    if (!takeRequestParameters(orderId, in))
        return false;
    bool found = false;
    bool codeValid = false;
    bool registerValid = false;
    int frameLength = -1;
    const quint16 functionCode = getFunctionCode(orderId, m_requestParameters, &found, &codeValid);
    const quint16 address = getRegister(orderId, m_requestParameters, &found, &registerValid);
    if (found && codeValid && registerValid) {
        bool dataValid = false;
        const QList<quint16> values = singleWriteValues(orderId, &found, &dataValid);
        if (dataValid && !values.isEmpty())
            frameLength = buildWriteSingleRegisterRequest(functionCode, m_request, m_unitId, address, values.first());
    }
    return sendRequest(orderId, frameLength, out);
}

bool DWorkerModbus::writeMultiple(quint64 orderId, const QVariantMap &in, QVariantMap &out)
{
    if (!takeRequestParameters(orderId, in))
        return false;
    bool found = false;
    bool valid = false;
    const quint16 functionCode = getFunctionCode(orderId, m_requestParameters, &found, &valid);
    if (!found || !valid) {
        D_LOG(critical) << "ERROR: OrderId =" << orderId << ", Modbus worker : Failure to get functionCode!";
        return false;
    }
    found = false;
    const quint16 address = getRegister(orderId, m_requestParameters, &found, &valid);
    if (!found || !valid) {
        D_LOG(critical) << "ERROR: OrderId =" << orderId << ", Modbus worker : Failure to get register!";
        return false;
    }
    found = false;
    const QList<quint16> values = getData(orderId, m_requestParameters, &found, &valid);
    if (!found || !valid) {
        D_LOG(critical) << "ERROR: OrderId =" << orderId << ", Modbus worker : Failure to get data!";
        return false;
    }
    const int frameLength
        = buildWriteMultipleRequest(functionCode, m_request, values, m_unitId, address, values.size());
    return sendRequest(orderId, frameLength, out);
}

bool DWorkerModbus::readDeviceInformation(quint64 orderId, const QVariantMap &in, QVariantMap &out)
{
    m_requestParameters = in;
    m_requestParameters.insert(c_funcCode, int(ReportServerId));
    return sendRequest(orderId, buildReportServerIdRequest(m_request, m_unitId), out);
}

bool DWorkerModbus::sendRequest(quint64 orderId, int frameLength, QVariantMap &out)
{
    if (frameLength < 1) {
        D_LOG(critical) << "ERROR: OrderId =" << orderId << ", packet lenght is null";
        return false;
    }
    if (!isConnected()) {
        D_LOG(critical) << "ERROR: OrderId =" << orderId << ", Driver not connected!";
        out = refused(QStringLiteral("Not connected to the device"));
        return false;
    }
    m_lastRequestLength = frameLength;
    // Bytes left from an earlier exchange must not pass for this reply; the
    // reply starts a frame, so the stream is in step again.
    discardReceivedBytes();
    m_outOfStep = false;
    const qint64 written = m_socket->write(reinterpret_cast<const char *>(m_request.data()), frameLength);
    // Out now, not at the socket's next turn of the event loop: the reply is awaited at once.
    if (written > 0)
        m_socket->flush();
    if (written > 0) {
        setAsyncResult(orderId, out);
        return true;
    }
    D_LOG(critical) << "ERROR: OrderId =" << orderId << ", Failure to send data!";
    out = refused(QStringLiteral("The request could not be sent to the device"));
    return false;
}

DFrameLength DWorkerModbus::nextFrameLength(const QByteArray &pending) const
{
    return m_outOfStep ? DFrameLength::garbage() : frameLength(pending);
}

void DWorkerModbus::receivedBytesRefused(const QByteArray &bytes)
{
    if (m_outOfStep)
        return;
    // The frames carry no mark of their start: what follows garbage is
    // dropped too, until the next request starts a reply.
    m_outOfStep = true;
    const bool otherProtocol = bytes.size() >= 4 && (bytes.at(2) != 0 || bytes.at(3) != 0);
    logRefusedReply(otherProtocol ? "ERROR: !!!!!  UNEXPECTED PROTOCOL ID  !!!!! Reply ="
                                  : "ERROR: !!!!!  BAD REPLY LENGTH  !!!!! Reply =",
                    bytes, m_requestParameters);
    // The reply awaited is among the bytes dropped, or behind them: the request fails now, not at its time-out.
    setAsyncResults(currentOrderId(), refused(c_malformed));
}

QVariantMap DWorkerModbus::analyseReceivedData(const QByteArray &data)
{
    const quint16 functionCode = toUInt16(m_requestParameters.value(c_funcCode), 0);
    if (data.size() < 8) {
        logRefusedReply("ERROR: !!!!!  REPLY SIZE TOO SHORT  !!!!! Reply =", data, m_requestParameters);
        return refused(c_malformed);
    }
    switch (checkReplyHeader(data, m_unitId, functionCode)) {
    case ReplyException:
        logRefusedReply("ERROR: !!!!!  EXCEPTION  !!!!! Reply =", data, m_requestParameters);
        return refused(exceptionDetails(data));
    case ReplyUnexpectedFunction:
        logRefusedReply("ERROR: !!!!!  UNEXPECTED FUNCTION CODE  !!!!! Reply =", data, m_requestParameters);
        return refused(c_malformed);
    case ReplyBadLength:
        logRefusedReply("ERROR: !!!!!  BAD REPLY LENGTH  !!!!! Reply =", data, m_requestParameters);
        return refused(c_malformed);
    case ReplyUnitMismatch:
        D_LOG(warning) << "WARNING: reply from unit" << quint8(data.at(6)) << "to a request to unit" << m_unitId;
        break;
    case ReplyOk:
        break;
    }
    // A server echoes the transaction of the request it answers: a reply
    // under another one belongs to some other request and is not this data.
    if (quint8(data.at(0)) != m_request[0] || quint8(data.at(1)) != m_request[1]) {
        logRefusedReply("ERROR: !!!!!  UNEXPECTED TRANSACTION ID  !!!!! Reply =", data, m_requestParameters);
        return refused(c_malformed);
    }

    const quint16 dataSize = getDataSize(currentOrderId(), getCurrentOrderParameters(), nullptr, nullptr, 0);
    QByteArray bytes;
    if (!decodeReplyData(data, m_request, m_lastRequestLength, functionCode, dataSize, m_requestParameters, &bytes))
        return refused(c_malformed);

    if (functionCode == ReportServerId) {
        return { { QStringLiteral("info"), bytes },
                 { QStringLiteral("ipAdress"), m_socket ? m_socket->peerAddress().toString() : QString() },
                 { QStringLiteral("httpPort"),
                   m_connectionParameters.value(QStringLiteral("httpPort"), c_defaultHttpPort).toInt() },
                 { c_doneOk, true } };
    }
    return { { QStringLiteral("values"), convUInt16BigEndianByteArrayToVariantList(bytes) }, { c_doneOk, true } };
}

} // namespace ModbusDriver
