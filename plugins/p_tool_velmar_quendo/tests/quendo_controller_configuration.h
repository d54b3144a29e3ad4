/*
 * Builds the map of channels and parameters with which the tests add their device, out of small
 * helpers for read channels, write channels and named register spans. The register constants are
 * shared with the tests, which script the driver's answers and check its records by the same
 * addresses, so a change here moves both sides together. Some tests also write preset addresses as
 * plain numbers, worked out from blocks of 40 registers; these do not follow a change of
 * c_blockSize.
 */
#pragma once

#include <QString>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>

/*
 * The element configuration of the Quendo device that the tool's tests
 * run on: a second-generation controller with presets of 40 registers
 * and a two-register event block.
 */
namespace QuendoToolTest {

const QUuid c_deviceId(QStringLiteral("{226740a2-912d-4821-b9df-49355d388aa3}"));
// Has to equal the id in PToolVelmarQuendo::pluginIdentity; identityAndCommands() compares the
// two.
const QUuid c_toolId(QStringLiteral("{fe68f24c-ac43-4833-abc7-7d9f33744448}"));

constexpr int c_lockRegister = 1040;
constexpr int c_programRegister = 1042;
constexpr int c_directionRegister = 1043;
constexpr int c_screenRegister = 1045;
constexpr int c_eventRegister = 500;
// Preset n starts at register (n - 1) * 40 + 1: 81 for preset 3, 561 for preset 15.
constexpr int c_blockSize = 40;
constexpr int c_presetCount = 20;

inline QVariantMap readChannel(int address)
{
    return { { QStringLiteral("register"), address }, { QStringLiteral("readRegisterType"), QStringLiteral("holdingRegisters") } };
}

inline QVariantMap writeChannel(int address)
{
    return { { QStringLiteral("register"), address }, { QStringLiteral("writeRegisterType"), QStringLiteral("singleRegister") } };
}

// Both ends belong to the span: 1 to 2 is a two-register float, 3 to 3 a single register.
inline QVariantMap span(const QString &name, int start, int end, const QString &type)
{
    return { { QStringLiteral("parameter_name"), name }, { QStringLiteral("start_address"), start },
        { QStringLiteral("end_address"), end }, { QStringLiteral("type"), type } };
}

//! Presets: the torque as a float, the target angle and the control mode; events: the counter and the error code.
inline QVariantMap secondGenerationController()
{
    QVariantMap eventBlock = readChannel(c_eventRegister);
    // Has to cover both event spans below, registers 500 and 501.
    eventBlock.insert(QStringLiteral("size"), 2);
    const QVariantMap channels { { QStringLiteral("lockChangeV2"), writeChannel(c_lockRegister) },
        { QStringLiteral("presetChangeV2"), writeChannel(c_programRegister) },
        { QStringLiteral("directionV2"), readChannel(c_directionRegister) },
        { QStringLiteral("lockScreenV2"), writeChannel(c_screenRegister) },
        { QStringLiteral("torqueUnitV2"), readChannel(12) },
        { QStringLiteral("currentPresetV2"), QVariantMap { { QStringLiteral("size"), c_blockSize } } },
        { QStringLiteral("presetsV2"),
            QVariantMap { { QStringLiteral("size"), c_presetCount },
                { QStringLiteral("readRegisterType"), QStringLiteral("holdingRegisters") } } },
        { QStringLiteral("eventDataV2"), eventBlock } };
    // The preset spans count from 1 within a preset's block, while the event spans carry the
    // controller's absolute addresses.
    const QVariantMap parameters { { QStringLiteral("presetDataKeysV2"),
                                       QVariantList { span(QStringLiteral("torque"), 1, 2, QStringLiteral("float")),
                                           span(QStringLiteral("targetAngle"), 3, 3, QStringLiteral("int")),
                                           span(QStringLiteral("tcamActm"), 4, 4, QStringLiteral("int")) } },
        { QStringLiteral("eventDataKeysV2"),
            QVariantList { span(QStringLiteral("eventCountNo"), c_eventRegister, c_eventRegister, QStringLiteral("int")),
                span(QStringLiteral("error"), c_eventRegister + 1, c_eventRegister + 1, QStringLiteral("int")) } },
        { QStringLiteral("QNgen2_config"), QStringLiteral("\"backup_range\": [1-130]; \"preset1\": [21-40];") } };
    return { { QStringLiteral("channels"), channels }, { QStringLiteral("parameters"), parameters } };
}

} // namespace QuendoToolTest
