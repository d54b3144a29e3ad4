#pragma once

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace StationTest {

/*!
 * An empty folder made the process's working folder while this object
 * lives; the one before comes back in the destructor. A file that code
 * meant for a folder of its own but wrote to a path it did not confine
 * shows up in strays(). Header only.
 */
class WorkingFolder
{
public:
    WorkingFolder()
        : m_before(QDir::currentPath())
    {
        m_entered = m_dir.isValid() && QDir::setCurrent(m_dir.path());
    }
    ~WorkingFolder() { QDir::setCurrent(m_before); }
    WorkingFolder(const WorkingFolder &) = delete;
    WorkingFolder &operator=(const WorkingFolder &) = delete;

    //! Whether the empty folder is the working folder now.
    bool isValid() const { return m_entered; }
    //! Every entry of the working folder, hidden ones too.
    QStringList strays() const
    {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

private:
    QString m_before;
    QTemporaryDir m_dir;
    bool m_entered = false;
};

} // namespace StationTest
