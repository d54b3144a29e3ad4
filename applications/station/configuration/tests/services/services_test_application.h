#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace ServicesTest {

//! The station's variables as the service pages read them: resolve() gives the text back unchanged.
class StandInSystemVariables : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantMap staticVariables READ staticVariables CONSTANT)

public:
    using QObject::QObject;
    QVariantMap staticVariables() const { return { { QStringLiteral("HALVO_SERIAL"), QStringLiteral("ST-01") } }; }
    Q_INVOKABLE QString resolve(const QString &text) const { return text; }
};

/*!
 * Stands for the application object ("application") of the Services tab's
 * tests: what the tab and its pages call is recorded in order in calls(),
 * each as its name and arguments ("reportServiceError(SYSLOG, …)"); the
 * widgets' trace lines (log()) are dropped.
 */
class StandInApplication : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isEditorOnly READ isEditorOnly CONSTANT)
    Q_PROPERTY(QObject *systemVariables READ systemVariables CONSTANT)

public:
    explicit StandInApplication(bool editorOnly, QObject *parent = nullptr)
        : QObject(parent)
        , m_editorOnly(editorOnly)
        , m_systemVariables(new StandInSystemVariables(this))
    {
    }

    bool isEditorOnly() const { return m_editorOnly; }
    QObject *systemVariables() const { return m_systemVariables; }
    QStringList calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

    Q_INVOKABLE void setConfigChanged() { m_calls.append(QStringLiteral("setConfigChanged()")); }
    Q_INVOKABLE void notifyResult(bool success, const QString &message)
    {
        m_calls.append(QStringLiteral("notifyResult(%1, %2)").arg(success ? "true" : "false", message));
    }
    Q_INVOKABLE void reportServiceError(const QString &serviceName, const QString &message)
    {
        m_calls.append(QStringLiteral("reportServiceError(%1, %2)").arg(serviceName, message));
    }
    // The widgets' trace lines; not one of the calls the tests follow.
    Q_INVOKABLE void log(const QString &line) { Q_UNUSED(line) }
    Q_INVOKABLE void suspendApiServer() { m_calls.append(QStringLiteral("suspendApiServer()")); }
    Q_INVOKABLE void resumeApiServer() { m_calls.append(QStringLiteral("resumeApiServer()")); }

private:
    bool m_editorOnly;
    StandInSystemVariables *m_systemVariables;
    QStringList m_calls;
};

} // namespace ServicesTest
