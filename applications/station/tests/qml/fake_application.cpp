#include "fake_application.h"

#include <QDebug>

namespace StationQmlTest {

FakeApplication::FakeApplication(QObject *parent)
    : QObject(parent)
{
}

void FakeApplication::log(const QString &message)
{
    qInfo().noquote() << "[-- GUI --] :" << message;
    m_logLines.append(message);
    emit logLinesChanged();
}

void FakeApplication::clearLog()
{
    m_logLines.clear();
    emit logLinesChanged();
}

} // namespace StationQmlTest
