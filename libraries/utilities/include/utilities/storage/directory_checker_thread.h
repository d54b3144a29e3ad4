#pragma once

#include <utilities/utilslib_global.h>

#include <QPointer>
#include <QString>
#include <QThread>

class DirectoryChecker;

/*!
 * The worker thread of a threaded mount check.
 *
 * Each run() performs one check with a DirectoryChecker that lives in the
 * worker thread and is kept for the later runs; there is no event loop.
 * The result comes back queued to the thread of this object (the thread of
 * the Directory that made it) as mountingStateChecked().
 */
class UTILSLIB_EXPORT DirectoryCheckerThread : public QThread
{
    Q_OBJECT

public:
    explicit DirectoryCheckerThread(const QString &path, QObject *parent = nullptr);
    //! Deletes the checker; only ever called once the thread has finished.
    ~DirectoryCheckerThread() override;

signals:
    void mountingStateChecked(bool isMounted);

protected:
    void run() override;

private slots:
    void onDirectoryChecked(bool isMounted);

private:
    QString m_path;
    QPointer<DirectoryChecker> m_checker;
};
