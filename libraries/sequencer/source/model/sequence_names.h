#pragma once

#include <QString>

// Names shared by the sources of Sequence.
namespace SequenceNames {

//! One file name, no folder: the only form a name read from a sequence file may take to reach the disk.
bool isPlainFileName(const QString &name);

/*!
 * The number behind "VelmarSequenceGeneralObjectV" in \a formatVersion, or
 * -1 when the prefix is missing or the rest is no decimal integer.
 */
int formatVersionNumber(const QString &formatVersion);

inline const QString c_formatVersionPrefix = QStringLiteral("VelmarSequenceGeneralObjectV");
//! The format number this writer writes, and the highest one the reader knows.
constexpr int c_formatVersion = 2;
inline const QString c_generalObjectType = QStringLiteral("tab");
inline const QString c_keyFormatVersion = QStringLiteral("formatVersion");
inline const QString c_keyLabel = QStringLiteral("label");
inline const QString c_keyType = QStringLiteral("type");
inline const QString c_keyUuid = QStringLiteral("uuid");
inline const QString c_sequenceExtension = QStringLiteral("seq");

} // namespace SequenceNames
