#pragma once

#include <QByteArray>
#include <QString>

namespace StationTest {

/*!
 * Sends the process's standard output into the file \a path while it
 * lives, for code that prints rather than logs. release() (or the end of
 * the object) restores standard output.
 */
class StandardOutputCapture
{
public:
    explicit StandardOutputCapture(const QString &path);
    ~StandardOutputCapture();
    StandardOutputCapture(const StandardOutputCapture &) = delete;
    StandardOutputCapture &operator=(const StandardOutputCapture &) = delete;

    //! Restores standard output and returns what was written meanwhile.
    QByteArray release();

private:
    QString m_path;
    int m_saved = -1;
};

} // namespace StationTest
