#pragma once

#include <QDateTime>
#include <QObject>

namespace StationQmlTest {

// Stands for the clock ("dateTime"): it does not tick; a test sets the
// time it wants shown (dateTime.set(new Date(2026, 0, 2, 3, 4, 6))).
class FakeDateTime : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QDateTime current READ current NOTIFY timeChanged)
    Q_PROPERTY(QString currentDate READ currentDate NOTIFY timeChanged)
    Q_PROPERTY(QString currentTime READ currentTime NOTIFY timeChanged)
    Q_PROPERTY(QString hours READ hours NOTIFY timeChanged)
    Q_PROPERTY(QString minutes READ minutes NOTIFY timeChanged)
    Q_PROPERTY(bool pairSecond READ pairSecond NOTIFY timeChanged)

public:
    explicit FakeDateTime(QObject *parent = nullptr);

    QDateTime current() const { return m_current; }
    QString currentDate() const;
    QString currentTime() const;
    QString hours() const;
    QString minutes() const;
    bool pairSecond() const;

    Q_INVOKABLE void set(const QDateTime &current);

Q_SIGNALS:
    void timeChanged();

private:
    QDateTime m_current;
};

} // namespace StationQmlTest
