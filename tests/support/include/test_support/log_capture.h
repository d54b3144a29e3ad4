#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace StationTest {

/*!
 * Records every line that reaches Qt's message logger while it lives, from
 * any thread, and restores the previous handler when destroyed. Lines are
 * also passed on to the previous handler so that a failing test still shows
 * them.
 */
class LogCapture
{
public:
    struct Line
    {
        QtMsgType type;
        QString text;

        //! The items of a pattern line, cut at ";\t" and trimmed.
        QStringList items() const;
        //! The message item: the text after the last ";\t", trimmed.
        QString message() const;
    };

    explicit LogCapture(bool forward = false);
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QList<Line> lines() const;
    //! Lines whose text contains \a needle, in the order they were logged.
    QList<Line> linesContaining(const QString &needle) const;
    int count(const QString &needle) const;
    bool contains(const QString &needle) const { return count(needle) > 0; }
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text);

    mutable QMutex m_mutex;
    QList<Line> m_lines;
    QtMessageHandler m_previous = nullptr;
    bool m_forward = false;
};

} // namespace StationTest
