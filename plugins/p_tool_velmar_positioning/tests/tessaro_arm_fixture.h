#pragma once

#include <QList>
#include <QString>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>

/*
 * A Tessaro controller as the positioning arm uses it: its channel table as
 * a configuration file gives it (entries with their fields as {"id",
 * "value"} nodes), on holding registers of a libmodbus peer.
 */
namespace TessaroArm {

const QUuid c_tessaroPluginId(QStringLiteral("{7dd8a35c-c316-4c89-b667-aec309f5284a}"));
const QUuid c_modbusDriverId(QStringLiteral("{f1e5000d-744a-49c0-91f8-2854bc6507eb}"));
const QUuid c_positioningPluginId(QStringLiteral("{c2f2445a-5a0f-43cf-b0ec-45ca45bbd2ae}"));

// First holding register of each channel; sizes as the controller has them.
constexpr int c_cmdRegisters = 200;      // 7
constexpr int c_cmdRegister = 210;       // 1
constexpr int c_lastPointInfo = 220;     // 9
constexpr int c_pointState = 230;        // 2
constexpr int c_allPointId = 240;        // 19
constexpr int c_singlePointId = 260;     // 1
constexpr int c_axesRegister = 270;      // 5
constexpr int c_volatileFlag = 280;      // 1
constexpr int c_tableSize = 300;

inline QVariantMap entry(const QString &id, int address, int size)
{
    const QVariantMap fields { { "register", address }, { "size", size }, { "readRegisterType", "holdingRegisters" },
        { "writeRegisterType", "multipleRegisters" } };
    QVariantList nodes;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        nodes.append(QVariantMap { { "id", it.key() }, { "value", it.value() } });
    return { { "id", id }, { "name", id }, { "visibility", "public" }, { "value", nodes } };
}

//! The controller element's parameters: its channel table.
inline QVariantMap controller()
{
    return { { "channels",
        QVariantList { entry("cmdRegisters", c_cmdRegisters, 7), entry("cmdRegister", c_cmdRegister, 1),
            entry("lastPointInfoRegisters", c_lastPointInfo, 9), entry("pointStateRegisters", c_pointState, 2),
            entry("allPointId", c_allPointId, 19), entry("singlePointId", c_singlePointId, 1),
            entry("axesRegister", c_axesRegister, 5), entry("volatileMemoryFlag", c_volatileFlag, 1) } } };
}

//! A linear arm with "Axis X" and "Axis Z" wired to the controller's encoders, "Axis Y" not.
inline QVariantMap linearArm()
{
    const QVariantList pairs { QVariantMap { { "id", "ENC1" }, { "value", "Axis X" } },
        QVariantMap { { "id", "ENC3" }, { "value", "Axis Z" } } };
    const auto axis = [](const QString &id) {
        return QVariantMap { { "id", id }, { "name", id }, { "visibility", "public" },
            { "value", QVariantList { QVariantMap { { "id", "type" }, { "value", "axis" } } } } };
    };
    return { { "channels", QVariantList { axis("Axis X"), axis("Axis Y"), axis("Axis Z") } },
        { "links", QVariantList { QVariantMap { { "channels", pairs } } } },
        { "parameters", QVariantList { QVariantMap { { "id", "armType" }, { "value", "linear" } } } } };
}

//! A function-17 answer: bytes 6 and 7 the firmware, bytes 8 on the serial number.
inline QByteArray identification(quint16 firmware, const QByteArray &serial)
{
    return QByteArray("\x01\xFF\x00\x00\x00\x00", 6) + char(firmware >> 8) + char(firmware & 0xFF) + serial;
}

} // namespace TessaroArm
