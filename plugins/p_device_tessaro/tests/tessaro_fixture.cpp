/*
 * Builds the channel table that the Tessaro tests configure their devices with. Small helpers make
 * the flat field maps of coils, holding registers and blink periods, entry() wraps each map in the
 * node form of a configuration file, and channelTable() joins them. Addresses, sizes and missing
 * fields are chosen so that single channels reach particular branches of the commands.
 */
#include "tessaro_fixture.h"

namespace TessaroTest {

namespace {

// Turns each field into an {"id", "value"} node. QMap iterates by key, so the nodes come in
// alphabetical order, not in the order written by the caller. The id serves as the name too.
QVariantMap entry(const QString &id, const QVariantMap &fields)
{
    QVariantList nodes;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        nodes.append(QVariantMap { { QStringLiteral("id"), it.key() }, { QStringLiteral("value"), it.value() } });
    return { { QStringLiteral("id"), id }, { QStringLiteral("name"), id },
        { QStringLiteral("visibility"), QStringLiteral("public") }, { QStringLiteral("value"), nodes } };
}

// An input passes an empty write type, as DI3 does. No "size" is set; DO2 adds its own.
QVariantMap coil(int address, const QString &writeType, const QString &type)
{
    return { { QStringLiteral("register"), address }, { QStringLiteral("readRegisterType"), QStringLiteral("coilsRegister") },
        { QStringLiteral("writeRegisterType"), writeType }, { QStringLiteral("type"), type } };
}

QVariantMap holding(int address, int size, const QString &writeType)
{
    QVariantMap fields { { QStringLiteral("register"), address },
        { QStringLiteral("readRegisterType"), QStringLiteral("holdingRegisters") },
        { QStringLiteral("writeRegisterType"), writeType } };
    // A size of 0 leaves the field out altogether, which lets a test meet the commands' handling
    // of an absent "size", as with ANY and AO1.
    if (size > 0)
        fields.insert(QStringLiteral("size"), size);
    return fields;
}

// Has neither a read type nor a "size": the period is only written, and the command has to supply
// the size of 1.
QVariantMap blinkPeriod(int address)
{
    return { { QStringLiteral("register"), address }, { QStringLiteral("writeRegisterType"), QStringLiteral("singleRegister") } };
}

} // namespace

QVariantList channelTable()
{
    const QString singleCoil = QStringLiteral("coilsRegister");
    const QString multipleCoils = QStringLiteral("multipleCoils");
    const QString multipleRegisters = QStringLiteral("multipleRegisters");
    const QString output = QStringLiteral("digitalOutput");
    QVariantMap do2 = coil(4, multipleCoils, output);
    do2.insert(QStringLiteral("size"), 1);
    // DO2 and do2 differ only in letter case and have different coils, 4 and 7, so mixing them up
    // shows in the address. DO3 has no companion, which makes it the entry for a refused output.
    return {
        entry(QStringLiteral("DI3"), coil(12, QString(), QStringLiteral("digitalInput"))),
        entry(QStringLiteral("DI5"),
            { { QStringLiteral("register"), 5 }, { QStringLiteral("readRegisterType"), QStringLiteral("inputStatus") } }),
        entry(QStringLiteral("FAR"), holding(70000, 0, QStringLiteral("singleRegister"))),
        entry(QStringLiteral("POINTS"), holding(100, 9, multipleRegisters)),
        entry(QStringLiteral("OTHER"), holding(150, 2, multipleRegisters)),
        entry(QStringLiteral("ANY"), holding(120, 0, multipleRegisters)),
        entry(QStringLiteral("CMD10"), holding(130, 10, multipleRegisters)),
        entry(QStringLiteral("DO1"), coil(3, singleCoil, output)),
        entry(QStringLiteral("DO1_blinkPeriod"), blinkPeriod(40)),
        entry(QStringLiteral("DO2"), do2),
        entry(QStringLiteral("DO2_blinkPeriod"), blinkPeriod(41)),
        entry(QStringLiteral("DO_FAR"), coil(6, singleCoil, output)),
        entry(QStringLiteral("DO_FAR_blinkPeriod"), blinkPeriod(70000)),
        entry(QStringLiteral("DO3"), coil(5, singleCoil, output)),
        entry(QStringLiteral("do2"), coil(7, multipleCoils, output)),
        entry(QStringLiteral("AO1"), holding(110, 0, multipleRegisters)),
    };
}

QVariantMap element()
{
    return { { QStringLiteral("channels"), channelTable() } };
}

} // namespace TessaroTest
