/*
 * Turns a file on disk into a map of values, provided its name and extension match two patterns
 * and the name yields a non-empty reference. A refused file gives a null pointer. The accessors
 * read from the map, so they show the file as it was at creation and do not follow later changes
 * on disk.
 */
#include <utilities/models/d_file_info.h>

#include <QDateTime>
#include <QLatin1String>
#include <QRegularExpressionMatch>

DFileInfo::DFileInfo(const QVariantMap &data)
    : m_data(data)
{
}

QSharedPointer<DFileInfo> DFileInfo::createIfValid(
    const QString &fileNameRegExp, const QString &extensionRegExp, const QString &referenceGroup, const QFileInfo &file)
{
    // Compiles both patterns on each call; DFilesModel::set() compiles them once and calls the
    // other overload for its whole folder.
    return createIfValid(QRegularExpression(fileNameRegExp), QRegularExpression(extensionRegExp), referenceGroup, file);
}

QSharedPointer<DFileInfo> DFileInfo::createIfValid(const QRegularExpression &fileName,
    const QRegularExpression &extension, const QString &referenceGroup, const QFileInfo &file)
{
    // Qt warns on every match of an invalid pattern; such a pattern simply
    // refuses every file, silently.
    if (!fileName.isValid() || !extension.isValid())
        return {};
    // A match anywhere is enough unless the pattern is anchored. For "run_1.tar.gz" the suffix
    // tested here is "gz" and the base name tested below is "run_1.tar".
    if (!extension.match(file.suffix()).hasMatch())
        return {};
    const QRegularExpressionMatch nameMatch = fileName.match(file.completeBaseName());
    if (!nameMatch.hasMatch())
        return {};

    // Qt warns about an empty group name on every look-up; no group can have
    // one, so such a reference group simply refuses the file.
    const QString reference = referenceGroup.isEmpty() ? QString() : nameMatch.captured(referenceGroup);
    // Also covers a group that the pattern lacks or that took no part in the match: both capture
    // nothing.
    if (reference.isEmpty())
        return {};

    QVariantMap data;
    // Links are resolved here, while the directory below is the absolute path with its links kept.
    data.insert(QLatin1String(c_keyFilePath), file.canonicalFilePath());
    data.insert(QLatin1String(c_keyBaseName), file.completeBaseName());
    data.insert(QLatin1String(c_keyDirectory), file.absolutePath());
    data.insert(QLatin1String(c_keyExtension), file.suffix());
    data.insert(QLatin1String(c_keyLastModifiedDate), file.lastModified());
    data.insert(QLatin1String(c_keyReference), reference);

    const QStringList groups = fileName.namedCaptureGroups();
    // Entry 0 stands for the whole match and has no name, like any unnamed group, hence the test.
    // A group named like one of the keys above replaces that key's value.
    for (int group = 0; group < groups.size(); ++group) {
        if (!groups.at(group).isEmpty())
            data.insert(groups.at(group), nameMatch.captured(group));
    }
    return QSharedPointer<DFileInfo>::create(data);
}

void DFileInfo::clear()
{
    m_data.clear();
    emit sigDataChanged();
}

QString DFileInfo::filePath() const
{
    return text(c_keyFilePath);
}

QString DFileInfo::directory() const
{
    return text(c_keyDirectory);
}

QString DFileInfo::baseName() const
{
    return text(c_keyBaseName);
}

QString DFileInfo::extension() const
{
    return text(c_keyExtension);
}

QString DFileInfo::reference() const
{
    return text(c_keyReference);
}
