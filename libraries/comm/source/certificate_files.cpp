/*
 * Replaces a file in two phases. New content is first written in full to a temporary beside the
 * target; then install() moves the old file to a ".previous" name and renames the new one into its
 * place. One StagedReplacement follows one target, so each install() that succeeds needs its
 * commit() or rollback() before the object takes another.
 */
#include "certificate_files_p.h"
#include <utilities/io/d_utilities_files.h>

#include <QFile>

#include <cstdio>

namespace CertificateFiles {

std::unique_ptr<QTemporaryFile> stageBytes(const QByteArray &bytes, const QString &targetPath)
{
    // QTemporaryFile makes its file readable and writable by its owner only.
    auto staged = std::make_unique<QTemporaryFile>(targetPath + QStringLiteral(".XXXXXX.new"));
    if (!staged->open())
        return nullptr;
    if (staged->write(bytes) != bytes.size() || !staged->flush())
        return nullptr;
    staged->close();
    return staged;
}

std::unique_ptr<QTemporaryFile> stageCopy(const QString &sourcePath, const QString &targetPath)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return nullptr;
    return stageBytes(source.readAll(), targetPath);
}

bool StagedReplacement::install(QTemporaryFile &staged, const QString &targetPath)
{
    m_target = targetPath;
    m_backup = targetPath + QStringLiteral(".previous");
    QFile::remove(m_backup);
    m_hadPrevious = QFile::exists(targetPath);
    if (m_hadPrevious && !renameOver(targetPath, m_backup))
        return false;
    // Set before the second rename, so that a failure there lets rollback() bring the previous
    // file back.
    m_movedAside = m_hadPrevious;
    if (!renameOver(staged.fileName(), targetPath)) {
        rollback();
        return false;
    }
    staged.setAutoRemove(false);
    m_installed = true;
    return true;
}

void StagedReplacement::rollback()
{
    // With no earlier file, undoing means deleting the new one; otherwise the rename below
    // overwrites it.
    if (m_installed && !m_hadPrevious)
        QFile::remove(m_target);
    if (m_movedAside)
        renameOver(m_backup, m_target);
    m_installed = m_movedAside = false;
}

void StagedReplacement::commit()
{
    if (m_movedAside)
        QFile::remove(m_backup);
    m_installed = m_movedAside = false;
}

} // namespace CertificateFiles
