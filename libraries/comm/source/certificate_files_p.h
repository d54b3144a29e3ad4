#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>

#include <memory>

/*!
 * Files of the certificate manager's folders replaced whole: each new file
 * is staged under a fresh temporary name beside its target (the same
 * folder, so that renaming it over the target is atomic), readable by its
 * owner only, and a replacement keeps the previous file aside until it is
 * committed, so that a refused change puts everything back.
 */
namespace CertificateFiles {

/*!
 * A copy of \a sourcePath staged beside \a targetPath. The file removes
 * itself unless it was renamed; null when the copy failed.
 */
std::unique_ptr<QTemporaryFile> stageCopy(const QString &sourcePath, const QString &targetPath);
//! \a bytes staged beside \a targetPath, as stageCopy() does.
std::unique_ptr<QTemporaryFile> stageBytes(const QByteArray &bytes, const QString &targetPath);

/*!
 * A staged file renamed over its target in one step (POSIX rename), the
 * target's previous content kept aside until commit(); rollback() puts the
 * previous state back.
 */
class StagedReplacement
{
public:
    bool install(QTemporaryFile &staged, const QString &targetPath);
    void rollback();
    void commit();

private:
    QString m_target;
    QString m_backup;
    bool m_hadPrevious = false;
    bool m_movedAside = false;
    bool m_installed = false;
};

} // namespace CertificateFiles
