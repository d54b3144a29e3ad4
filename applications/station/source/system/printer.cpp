/*
 * Builds a printer record from separate values or from a JSON object, and writes it back under the
 * same three keys.
 */
#include "printer.h"

Printer::Printer(const QString &name, const QString &address, int port, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_address(address)
    , m_port(port)
{
}

// A missing key does not fail: name and address become empty strings and the port becomes 0.
Printer::Printer(const QJsonObject &json, QObject *parent)
    : QObject(parent)
    , m_name(json.value(QStringLiteral("name")).toString())
    , m_address(json.value(QStringLiteral("address")).toString())
    , m_port(json.value(QStringLiteral("port")).toInt())
{
}

Printer::~Printer() = default;

QJsonObject Printer::toJson() const
{
    return { { QStringLiteral("name"), m_name }, { QStringLiteral("address"), m_address },
        { QStringLiteral("port"), m_port } };
}
