/*
 * Builds the configuration shared by the test programs: channelTable lists four channels made by
 * holding, and element wraps that table, with a "parameters" section when some are given.
 */
#include "zelto_fixture.h"

namespace ZeltoTest {

namespace {

QVariantMap holding(const QString &id, int address, int size)
{
    QVariantMap channel { { QStringLiteral("id"), id }, { QStringLiteral("register"), address },
        { QStringLiteral("readRegisterType"), QStringLiteral("holdingRegisters") },
        { QStringLiteral("writeRegisterType"), QStringLiteral("singleRegister") } };
    // A size of 0 leaves the key out altogether, so "program" and "mode" are channels without a
    // "size".
    if (size > 0)
        channel.insert(QStringLiteral("size"), size);
    return channel;
}

} // namespace

QVariantList channelTable()
{
    return { holding(QStringLiteral("alarm"), 20, 1), holding(QStringLiteral("program"), 10, 0),
        holding(QStringLiteral("mode"), 11, 0), holding(QStringLiteral("BLOCK"), 30, 4) };
}

QVariantMap element(const QVariantMap &parameters)
{
    QVariantMap element { { QStringLiteral("channels"), channelTable() } };
    if (!parameters.isEmpty())
        element.insert(QStringLiteral("parameters"), parameters);
    return element;
}

} // namespace ZeltoTest
