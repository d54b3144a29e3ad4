#include "plant_clients.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace StationTest {

QByteArray runClient(const QString &program, const QStringList &arguments, int *exitCode, const QByteArray &input,
    int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    if (!input.isEmpty()) {
        process.write(input);
        process.closeWriteChannel();
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
    }
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

namespace {

QString curlStatus(const QStringList &arguments, const QByteArray &input, int timeoutMs)
{
    int exitCode = -1;
    const QByteArray status = runClient(QStringLiteral("curl"),
        QStringList { QStringLiteral("--silent"), QStringLiteral("--output"), QStringLiteral("/dev/null"),
            QStringLiteral("--write-out"), QStringLiteral("%{http_code}"), QStringLiteral("--max-time"),
            QString::number(qMax(1, timeoutMs / 1000)) }
            + arguments,
        &exitCode, input, timeoutMs + 5000);
    return exitCode == 0 ? QString::fromLatin1(status) : QStringLiteral("exit %1").arg(exitCode);
}

} // namespace

QString curlGet(const QString &url, const QStringList &arguments, int timeoutMs)
{
    return curlStatus(arguments + QStringList { url }, QByteArray(), timeoutMs);
}

QString curlPost(const QString &url, const QByteArray &body, const QString &contentType, int timeoutMs)
{
    const bool fromFile = body.startsWith('@');
    return curlStatus({ QStringLiteral("-H"), QStringLiteral("Content-Type: ") + contentType,
                          QStringLiteral("--data-binary"),
                          fromFile ? QString::fromLocal8Bit(body) : QStringLiteral("@-"), url },
        fromFile ? QByteArray() : body, timeoutMs);
}

QByteArray startCommandDocument(const QString &correlationId, const QString &sender)
{
    const QJsonObject document {
        { QStringLiteral("header"),
            QJsonObject { { QStringLiteral("correlation_id"), correlationId }, { QStringLiteral("sender_id"), sender } } },
        { QStringLiteral("payload"),
            QJsonObject { { QStringLiteral("command_id"), QStringLiteral("start_sequence") },
                { QStringLiteral("parameters"),
                    QJsonObject { { QStringLiteral("job_id"), QStringLiteral("JOB") },
                        { QStringLiteral("serial_no"), QStringLiteral("SN-%1").arg(correlationId) } } } } },
    };
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

int linesWith(const QString &text, const QString &needle)
{
    int count = 0;
    for (const QStringRef &line : text.splitRef(QLatin1Char('\n')))
        count += line.contains(needle) ? 1 : 0;
    return count;
}

} // namespace StationTest
