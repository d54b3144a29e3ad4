#pragma once

#include <QByteArray>
#include <QString>

namespace StationTest {

/*!
 * Sends the process's standard output (or, with StandardError, its
 * standard error) into the file \a path while it lives, for code that
 * prints rather than logs. release() (or the end of the object) restores
 * the stream.
 */
class StandardOutputCapture
{
public:
    enum Stream { StandardOutput, StandardError };

    explicit StandardOutputCapture(const QString &path, Stream stream = StandardOutput);
    ~StandardOutputCapture();
    StandardOutputCapture(const StandardOutputCapture &) = delete;
    StandardOutputCapture &operator=(const StandardOutputCapture &) = delete;

    //! Restores the stream and returns what was written meanwhile.
    QByteArray release();

private:
    QString m_path;
    Stream m_stream = StandardOutput;
    int m_saved = -1;
};

} // namespace StationTest
