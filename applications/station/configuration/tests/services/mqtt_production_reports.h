#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

/*
 * The sequencer's reports to the results manager for one small run, as the
 * production events' tests send them: job "J-17" of product "SN-0042";
 * step "s1" is the fourth, with the actions "a1" and "a2" and three tools.
 */
namespace MqttProductionReports {

inline QVariantMap sequenceStarted()
{
    return { { QStringLiteral("annexData"),
        QVariantMap { { QStringLiteral("JOB_ID"), QStringLiteral("J-17") },
            { QStringLiteral("JOB_NAME"), QStringLiteral("Gearbox cover") },
            { QStringLiteral("JOB_VERSION"), QStringLiteral("3") },
            { QStringLiteral("SERIAL_NUMBER"), QStringLiteral("SN-0042") } } } };
}

inline QVariantMap sequenceEnded(bool doneOk, bool stopped)
{
    return { { QStringLiteral("doneOk"), doneOk }, { QStringLiteral("sequenceStopped"), stopped },
        { QStringLiteral("databaseFilename"), QStringLiteral("run_0042.db") },
        { QStringLiteral("reportFilename"), QStringLiteral("run_0042.pdf") } };
}

/*!
 * What the sequencer tells once the run's report was made or failed: the
 * results database as it is named on disk then, and the report when it exists.
 */
inline QVariantMap runOutputsReady(const QString &report = QStringLiteral("run_0042.pdf"))
{
    return { { QStringLiteral("databaseFilename"), QStringLiteral("run_0042_O.sqlite") },
        { QStringLiteral("reportFilename"), report },
        { QStringLiteral("csvFilename"), QStringLiteral("run_0042_O.csv") } };
}

inline QVariantMap beginStep(const QString &stepId = QStringLiteral("s1"))
{
    return { { QStringLiteral("stepId"), stepId }, { QStringLiteral("stepName"), QStringLiteral("Tighten") },
        { QStringLiteral("stepLabel"), QStringLiteral("Tighten the cover") },
        { QStringLiteral("stepType"), QStringLiteral("screwing") }, { QStringLiteral("stepIndex"), 4 },
        { QStringLiteral("actionsNumber"), 2 },
        { QStringLiteral("actionsLabels"),
            QVariantMap { { QStringLiteral("a1"), QStringLiteral("Screw 1") },
                { QStringLiteral("a2"), QStringLiteral("Screw 2") } } },
        { QStringLiteral("stepTools"),
            QStringList { QStringLiteral("Nutrunner A"), QStringLiteral("Nutrunner B"), QStringLiteral("Arm") } },
        { QStringLiteral("stepPluginId"), QStringLiteral("{9b1f3c1e-0c49-4d49-a0a1-6ad0a7a2c001}") } };
}

inline QVariantMap endAction(const QString &actionId, int status, bool doneOk)
{
    return { { QStringLiteral("actionId"), actionId }, { QStringLiteral("doneOk"), doneOk },
        { QStringLiteral("status"), status }, { QStringLiteral("actionsDone"), 1 },
        { QStringLiteral("totalActions"), 2 },
        { QStringLiteral("results"), QVariantMap { { QStringLiteral("torque"), 12.5 } } } };
}

inline QVariantMap stepId(const QString &id, bool doneOk = false)
{
    return { { QStringLiteral("stepId"), id }, { QStringLiteral("doneOk"), doneOk } };
}

} // namespace MqttProductionReports
