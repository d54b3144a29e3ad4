#pragma once

#include <core/appcore_global.h>

#include <QMap>
#include <QString>
#include <QVariantMap>

/*!
 * Where data of each role lives, for reading ("load") and for writing
 * ("save").
 *
 * The configuration's directories object fills one registry, held by a
 * shared pointer, and hands the same registry to the sequencer, which asks
 * it for the folder of a role and falls back to folders of its own for an
 * empty answer. Paths are stored as given, neither checked nor normalised.
 * A registry only grows: there is no removal.
 *
 * Used on the main thread only; nothing is locked.
 */
class APPCORE_EXPORT DDirectoriesPaths
{
public:
    static const QString C_pathTypeLoad;
    static const QString C_pathTypeSave;

    static const QString C_roleSequences;
    static const QString C_roleRawResults;
    static const QString C_rolePdfResults;
    static const QString C_roleTemplates;
    static const QString C_roleMedia;
    static const QString C_roleToolBackups;
    static const QString C_roleScripts;
    static const QString C_roleCertificates;

    DDirectoriesPaths() = default;

    //! The key of a role and a path kind: "results/load".
    static QString makeKey(const QString &role, const QString &pathKind);

    //! The folder registered for \a role and \a pathKind, or an empty string.
    QString getPath(const QString &role, const QString &pathKind) const;
    //! Registers \a path for \a role and \a pathKind; a change is logged, an unchanged path is not.
    void setPath(const QString &role, const QString &pathKind, const QString &path);

    /*!
     * The folders as the sequencer's configuration keys, every key present:
     * "databasesDirectoryLoadPath", "databasesDirectorySavePath",
     * "pdfReportsDirectoryLoadPath", "pdfReportsDirectorySavePath",
     * "sequencesDirectoryPath", "templatesDirectoryPath" and
     * "mediaDirectoryPath"; the last three are load folders.
     */
    QVariantMap toConfigMap() const;

private:
    QMap<QString, QString> m_paths;
};
