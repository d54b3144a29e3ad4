/*
 * Builds the configuration data that the device tests hand to the plug-in, without touching the
 * plug-in or a module. Small id/value nodes are put together into channel entries, the entries
 * into one channel table, and element() wraps named tables as the parameters of a module. The
 * functions keep no state and return new values, so a test can append channels to its own table
 * without changing what another test gets.
 */
#include "moxa_fixture.h"

namespace MoxaTest {

QVariantMap field(const QString &id, const QVariant &value)
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("value"), value } };
}

QVariantMap channel(const QString &id, const QVariantList &fields)
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("name"), id },
        { QStringLiteral("visibility"), QStringLiteral("public") }, { QStringLiteral("value"), fields } };
}

namespace {

QVariantMap input(const QString &id, int address, const QString &table, const QString &type)
{
    return channel(id,
        { field(QStringLiteral("register"), address), field(QStringLiteral("readRegisterType"), table),
            field(QStringLiteral("type"), type) });
}

// No size field is given, so a read of a run finds no count in such an entry. The activeLevelHigh
// field decides which of the two pulse widths gets the long value when the output is switched on.
QVariantMap output(const QString &id, int address, bool activeLevelHigh)
{
    return channel(id,
        { field(QStringLiteral("register"), address),
            field(QStringLiteral("readRegisterType"), QStringLiteral("coilsRegister")),
            field(QStringLiteral("writeRegisterType"), QStringLiteral("coilsRegister")),
            field(QStringLiteral("activeLevelHigh"), activeLevelHigh),
            field(QStringLiteral("type"), QStringLiteral("digitalOutput")) });
}

// The register is the base of a block with one place per output, not the address of one output:
// with base 16, output 2 has its status at 16 + 2 = 18.
QVariantMap pulseEntry(const QString &id, int base, const QString &writeType)
{
    return channel(id, { field(QStringLiteral("register"), base), field(QStringLiteral("writeRegisterType"), writeType) });
}

} // namespace

QVariantList e1212Table()
{
    const QString inputStatus = QStringLiteral("inputStatus");
    const QString digitalInput = QStringLiteral("digitalInput");
    QVariantMap firstInputs = input(QStringLiteral("DI0"), 0, inputStatus, digitalInput);
    // value() returns a copy of the field list, so the longer list must be inserted again below,
    // or the size of 8 would be lost.
    QVariantList fields = firstInputs.value(QStringLiteral("value")).toList();
    fields.append(field(QStringLiteral("size"), 8));
    firstInputs.insert(QStringLiteral("value"), fields);
    QVariantMap block = channel(QStringLiteral("HR200"),
        { field(QStringLiteral("register"), 200),
            field(QStringLiteral("readRegisterType"), QStringLiteral("holdingRegisters")),
            field(QStringLiteral("size"), 9) });
    return { firstInputs, input(QStringLiteral("DI2"), 2, inputStatus, digitalInput),
        input(QStringLiteral("DI3"), 3, inputStatus, digitalInput), output(QStringLiteral("DO2"), 2, true),
        output(QStringLiteral("DO3"), 3, true), output(QStringLiteral("DO4"), 4, false),
        input(QStringLiteral("AI0"), 10, QStringLiteral("inputRegisters"), QStringLiteral("analogInput")),
        channel(QStringLiteral("HR100"),
            { field(QStringLiteral("register"), 100),
                field(QStringLiteral("readRegisterType"), QStringLiteral("holdingRegisters")),
                field(QStringLiteral("writeRegisterType"), QStringLiteral("singleRegister")) }),
        block, pulseEntry(QStringLiteral("DO_PulseStatus"), 16, QStringLiteral("multipleCoils")),
        pulseEntry(QStringLiteral("DO_PulseOnWidth"), 32, QStringLiteral("singleRegister")),
        pulseEntry(QStringLiteral("DO_PulseOffWidth"), 48, QStringLiteral("singleRegister")) };
}

QVariantMap element(const QString &reference, const QVariantMap &tables)
{
    QVariantList nodes;
    // A QVariantMap is walked in key order, so the nodes come out sorted by table name whatever
    // order the caller wrote.
    for (auto it = tables.constBegin(); it != tables.constEnd(); ++it)
        nodes.append(field(it.key(), it.value()));
    return { { QStringLiteral("reference"), reference }, { QStringLiteral("parameters"), nodes } };
}

} // namespace MoxaTest
