#pragma once

#include <station/common/system/platform_text_rules.h>

#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace ConfigurationTest {

/*!
 * Stands for the system object ("system") where the regional page reaches
 * the machine's clock: the synchronisation state it starts from, and the
 * calls it makes, recorded in order ("setNTP(false)",
 * "setClock(14, 5, 3/18/2026)").
 */
class ClockRecordingSystem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool currentNtp MEMBER m_currentNtp CONSTANT)

public:
    explicit ClockRecordingSystem(bool currentNtp, QObject *parent = nullptr)
        : QObject(parent)
        , m_currentNtp(currentNtp)
    {
    }

    QStringList calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

    Q_INVOKABLE void setNTP(bool enable) { record(QStringLiteral("setNTP(%1)").arg(enable ? "true" : "false")); }
    //! The system's own rule, so that the page is tried with what the station accepts.
    Q_INVOKABLE bool isValidNtpServer(const QString &serverAddress) const
    {
        return PlatformTextRules::isValidNtpServer(serverAddress);
    }
    Q_INVOKABLE void setClock(int hours, int minutes, const QString &newDate)
    {
        record(QStringLiteral("setClock(%1, %2, %3)").arg(hours).arg(minutes).arg(newDate));
    }

Q_SIGNALS:
    void called(const QString &call);

private:
    void record(const QString &call)
    {
        m_calls.append(call);
        Q_EMIT called(call);
    }

    bool m_currentNtp = true;
    QStringList m_calls;
};

/*!
 * Stands for the sequence editor ("editor") where the barcode page tests
 * its patterns: checkRegex() answers as the editor does, "Match found"
 * followed by ";" and each captured group, group 0 first, or an empty text
 * when nothing matches (or the pattern is not valid). The patterns asked
 * are kept in order.
 */
class RegexEditor : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    QStringList patterns() const { return m_patterns; }

    Q_INVOKABLE QString checkRegex(const QString &pattern, const QString &value)
    {
        m_patterns.append(pattern);
        const QRegularExpression expression(pattern);
        if (!expression.isValid())
            return QString();
        const QRegularExpressionMatch match = expression.match(value);
        if (!match.hasMatch())
            return QString();
        QStringList answer { QStringLiteral("Match found") };
        for (int group = 0; group <= match.lastCapturedIndex(); ++group)
            answer.append(match.captured(group));
        return answer.join(QLatin1Char(';'));
    }

private:
    QStringList m_patterns;
};

} // namespace ConfigurationTest
