#pragma once

#include <utilities/utilslib_global.h>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

/*!
 * The clock of the user interface: the current local time and date as
 * ready-made texts, with timeChanged() once a second so that QML bindings
 * follow.
 *
 * No text is cached; every read formats the current time in the system
 * locale. The offset from UTC is only stored for the user interface and the
 * configuration to read: the texts are always in the system's local time.
 */
class UTILSLIB_EXPORT DateTime : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString currentTime READ currentTime NOTIFY timeChanged)
    Q_PROPERTY(QString currentDate READ currentDate NOTIFY timeChanged)
    Q_PROPERTY(QDateTime current READ current NOTIFY timeChanged)
    Q_PROPERTY(QString hours READ hours NOTIFY timeChanged)
    Q_PROPERTY(QString minutes READ minutes NOTIFY timeChanged)
    Q_PROPERTY(QString seconds READ seconds NOTIFY timeChanged)
    Q_PROPERTY(QString days READ days NOTIFY timeChanged)
    Q_PROPERTY(QString months READ months NOTIFY timeChanged)
    Q_PROPERTY(QString years READ years NOTIFY timeChanged)
    Q_PROPERTY(bool pairSecond READ pairSecond NOTIFY timeChanged)
    Q_PROPERTY(int utcOffset READ utcOffset WRITE setUtcOffset NOTIFY utcOffsetChanged)

public:
    //! Where the clock reads "now"; the local date and time.
    using ClockFunction = std::function<QDateTime()>;

    //! Starts the once-a-second tick.
    explicit DateTime(QObject *parent = nullptr);

    /*!
     * Replaces the source of "now" for every clock of the process, so that a
     * test can pin the time; an empty function restores the system clock. Set
     * it before clocks are read from other threads.
     */
    static void setClockFunction(ClockFunction clock);

    //! The current local date and time formatted with \a format in the system locale.
    Q_INVOKABLE QString getLocalDateTime(const QString &format) const;

    QString currentTime() const { return getLocalDateTime(QStringLiteral("hh:mm:ss")); }
    QString currentDate() const { return getLocalDateTime(QStringLiteral("dd/MM/yyyy")); }
    QDateTime current() const;
    //! "13" in the 24-hour form, "01" in the 12-hour form.
    QString hours() const;
    //! "05" in the 24-hour form, "05 pm" (the locale's lower-case marker) in the 12-hour form.
    QString minutes() const;
    QString seconds() const { return getLocalDateTime(QStringLiteral("ss")); }
    QString days() const { return getLocalDateTime(QStringLiteral("dd")); }
    QString months() const { return getLocalDateTime(QStringLiteral("MM")); }
    QString years() const { return getLocalDateTime(QStringLiteral("yyyy")); }
    //! Whether the current second is even.
    bool pairSecond() const;

    //! The offset from UTC in minutes.
    int utcOffset() const { return m_utcOffset; }
    //! Stores an offset from -720 to 720 minutes; any other value, or the same one, is ignored.
    void setUtcOffset(int minutes);

    bool is24hFormat() const { return m_24hFormat; }
    //! Chooses the 24-hour or the 12-hour form; the texts follow at the next tick.
    Q_INVOKABLE void set24hFormat(bool enabled);

signals:
    //! Once a second.
    void timeChanged();
    void utcOffsetChanged();

private slots:
    void updateDateTime();

private:
    QTimer m_timer;
    int m_utcOffset = 0;
    bool m_24hFormat = true;
};
