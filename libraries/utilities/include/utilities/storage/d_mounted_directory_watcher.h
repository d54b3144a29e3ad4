#pragma once

#include <utilities/utilslib_global.h>

#include <QObject>
#include <QPointer>
#include <QString>

class Directory;

/*!
 * Follows whether one mount folder, such as the folder of a USB key, is
 * mounted, and signals only the changes.
 *
 * The folder is tested for existence at once, every 5000 ms and whenever
 * it changes. The state starts as not mounted, so a folder already present
 * at the first test gives mountStateChanged(true, folder), and one that is
 * absent gives no signal.
 */
class UTILSLIB_EXPORT DMountedDirectoryWatcher : public QObject
{
    Q_OBJECT

public:
    //! How often the folder is tested, besides its change notifications.
    static constexpr int CheckIntervalMs = 5000;

    explicit DMountedDirectoryWatcher(QObject *parent = nullptr);
    /*!
     * Watches \a mountDir from the start. Its first result is signalled
     * before the constructor returns, so connect to mountStateChanged()
     * through the other constructor and setMountDir() where it matters.
     */
    DMountedDirectoryWatcher(const QString &mountDir, QObject *parent = nullptr);
    ~DMountedDirectoryWatcher() override;

    /*!
     * Watches \a mountDir instead of the current folder. The same folder
     * does nothing; an empty one stops watching without a signal. The
     * mount state is kept, and a change is signalled by the next test.
     */
    void setMountDir(const QString &mountDir);

    //! The folder being watched; empty when none.
    QString mountDir() const { return m_mountDir; }

    //! Whether the folder was mounted at its last test.
    bool mountingState() const { return m_mountingState; }

signals:
    void mountStateChanged(bool mountingState, const QString &path);

private slots:
    void sltDirectoryChanged(bool isMounted);

private:
    QString m_mountDir;
    bool m_mountingState = false;
    QPointer<Directory> m_directory;
};
