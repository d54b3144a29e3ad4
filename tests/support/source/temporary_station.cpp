/*
 * Gives a test a temporary folder to fill with files, addressed by paths relative to it. Writing
 * and making folders return the absolute path, ready to hand to the code under test.
 */
#include <test_support/temporary_station.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace StationTest {

TemporaryStation::TemporaryStation() = default;

QString TemporaryStation::filePath(const QString &relative) const
{
    return m_dir.filePath(relative);
}

QString TemporaryStation::makeFolder(const QString &relative) const
{
    const QString absolute = filePath(relative);
    QDir().mkpath(absolute);
    return absolute;
}

QString TemporaryStation::writeFile(const QString &relative, const QByteArray &contents) const
{
    const QString absolute = filePath(relative);
    // Makes the parent folders first: "a/b/c.txt" needs "a/b" before the file can be opened.
    QDir().mkpath(QFileInfo(absolute).absolutePath());
    QFile file(absolute);
    // A fixture that cannot be written ends the program here.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        qFatal("TemporaryStation: cannot write %s", qPrintable(absolute));
    return absolute;
}

// A missing file and an empty one both give an empty array.
QByteArray TemporaryStation::readFile(const QString &relative) const
{
    QFile file(filePath(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace StationTest
