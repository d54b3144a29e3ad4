#pragma once

#include <utilities/utilslib_global.h>

#include <QObject>
#include <QString>

#include <functional>

/*!
 * Performs one mount check of a folder, in the worker thread of a
 * DirectoryCheckerThread.
 *
 * The check itself (the probe) is a function: by default defaultProbe(),
 * which touches the file system and may hang on a dead network mount; a
 * test may put its own in place with setProbe().
 */
class UTILSLIB_EXPORT DirectoryChecker : public QObject
{
    Q_OBJECT

public:
    //! Answers whether the folder at the path is mounted; called in the worker thread.
    using Probe = std::function<bool(const QString &path)>;

    explicit DirectoryChecker(const QString &path);

    /*!
     * The probe of every checker in the process: true when the path exists,
     * is a folder, and the folder named by its canonical path exists.
     */
    static bool defaultProbe(const QString &path);

    //! Replaces the probe of every checker; an empty function restores defaultProbe().
    static void setProbe(Probe probe);

public slots:
    //! Runs the probe on the path and emits directoryChecked() with its answer.
    void checkMounting();

signals:
    void directoryChecked(bool isMounted);

private:
    QString m_path;
};
