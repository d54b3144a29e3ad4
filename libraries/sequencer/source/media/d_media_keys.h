/*
 * Gives the code that handles media maps one shared spelling of each key; the strings are part of
 * the stored format, so a changed value no longer matches existing sequence files.
 */
#pragma once

#include <QString>

// The keys of the media maps and objects of sequence files and step parameters.
namespace DMediaKeys {

// In a step this is a list of actions, but in "mediaData" a map from action identifier to its
// media and instructions.
inline const QString c_keyActions = QStringLiteral("actions");
inline const QString c_keyDark = QStringLiteral("dark");
inline const QString c_keyExternalMedia = QStringLiteral("externalMedia");
inline const QString c_keyFloating = QStringLiteral("floating");
inline const QString c_keyHeight = QStringLiteral("height");
inline const QString c_keyId = QStringLiteral("id");
inline const QString c_keyInstructions = QStringLiteral("instructions");
// The single medium of an action or of an older step; "stepMedia" is the list inside "mediaData".
inline const QString c_keyMedia = QStringLiteral("media");
inline const QString c_keyMediaData = QStringLiteral("mediaData");
inline const QString c_keyOpacity = QStringLiteral("opacity");
inline const QString c_keyPanels = QStringLiteral("panels");
inline const QString c_keyRepeat = QStringLiteral("repeat");
// One role, held by a medium, whereas "roles" holds the combined roles of a panel.
inline const QString c_keyRole = QStringLiteral("role");
inline const QString c_keyRoles = QStringLiteral("roles");
inline const QString c_keySegment = QStringLiteral("segment");
inline const QString c_keySepH = QStringLiteral("sepH");
inline const QString c_keySepV = QStringLiteral("sepV");
inline const QString c_keySize = QStringLiteral("size");
inline const QString c_keySource = QStringLiteral("source");
inline const QString c_keyStepMedia = QStringLiteral("stepMedia");
inline const QString c_keyTemplate = QStringLiteral("template");
inline const QString c_keyText = QStringLiteral("text");
inline const QString c_keyTextSizePx = QStringLiteral("textSizePx");
inline const QString c_keyType = QStringLiteral("type");
inline const QString c_keyWidth = QStringLiteral("width");
inline const QString c_keyX = QStringLiteral("x");
inline const QString c_keyY = QStringLiteral("y");

} // namespace DMediaKeys
