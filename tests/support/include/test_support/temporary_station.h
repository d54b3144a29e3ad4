#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace StationTest {

/*!
 * A throw-away station folder for one test: files are written relative to
 * it, missing parent folders are created, and everything is removed when
 * the object goes.
 */
class TemporaryStation
{
public:
    TemporaryStation();

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    //! The absolute path of \a relative inside the folder; nothing is created.
    QString filePath(const QString &relative) const;
    //! Creates the folder \a relative (and its parents); returns its absolute path.
    QString makeFolder(const QString &relative) const;
    //! Writes \a contents to \a relative, creating parent folders; returns its absolute path.
    QString writeFile(const QString &relative, const QByteArray &contents) const;
    //! The contents of \a relative, or an empty array when it cannot be read.
    QByteArray readFile(const QString &relative) const;

private:
    QTemporaryDir m_dir;
};

} // namespace StationTest
