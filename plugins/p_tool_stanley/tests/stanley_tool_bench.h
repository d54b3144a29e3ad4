#pragma once

#include <bus_relay.h>
#include <device_bench.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QTranslator>
#include <QUuid>
#include <QVariantMap>

/*
 * What the tests of the STANLEY tools share: the plug-ins under test, the
 * configuration of a tool, and readers of what went to a device and what
 * came back to the step.
 */
namespace StanleyToolTest {

const QUuid c_devicePlugin(QStringLiteral("{a54fa3ad-c446-4f4b-bf52-fc0af81e9446}"));
const QUuid c_riveterPlugin(QStringLiteral("{9309ef4e-d324-4409-b77d-a7ef2d8537fd}"));
const QUuid c_nutrunnerPlugin(QStringLiteral("{0adfefe7-43ce-4db0-9dd0-e7d692116a2d}"));

//! The STANLEY device and both tool plug-in files, with \a others.
QStringList pluginFiles(const QStringList &others = QStringList());

//! A tool element named "R1", serial number "SN-1", valid until 2030-01-31.
QVariantMap toolParameters();

//! One instruction as a device received it.
struct Sent
{
    QString name;
    //! Its parameters without the bus's own "replyTimeout" and "parentInstructionId".
    QVariantMap parameters;
    int replyTimeout = 0;
};

//! The instructions that went to \a device over the bus, in order.
QList<Sent> instructionsTo(const StationTest::BusRelay &relay, const QUuid &device);
//! The names of those instructions.
QStringList namesOf(const QList<Sent> &instructions);

//! The distinct "eventData" maps the step received, in order: a keep-alive repeat is not another one.
QList<QVariantMap> events(const StationTest::DeviceBench::Exchange &exchange);

//! Whether the last reply of \a exchange closed its order.
bool closed(const StationTest::DeviceBench::Exchange &exchange);

//! The language files' text of the riveter's summary line, and nothing else.
class SummaryTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
        int n = -1) const override;
};

} // namespace StanleyToolTest
