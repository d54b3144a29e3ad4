// Rebuilding a step's media data from its step map, older forms included.
#include "d_media_keys.h"

#include <sequencer/media/d_media_data.h>

#include <sequencer/model/sequence.h>

#include <utilities/logging/d_utilities_log.h>

#include <QQmlEngine>

namespace {

using namespace DMediaKeys;

// The value's type for the log: what a map, list or string was expected to be.
const char *typeNameOf(const QVariant &value)
{
    // QVariant::typeName() gives a null pointer for an invalid value, which must not reach the log
    // stream as a string.
    return value.typeName() ? value.typeName() : "invalid";
}

void addDefaultSize(QVariantMap &media)
{
    if (!media.contains(c_keySize))
        media.insert(c_keySize, DMediaConstants::getMediaFieldDefaultValue(DMediaConstants::C_MediaSizeFieldName).toInt());
}

/*
 * The instructions of a step or an action as a media map: a string becomes
 * a Text map; only Text maps with a text count. Faulty values are logged
 * with \a context and give an empty map.
 */
QVariantMap convertInstructions(const QVariant &value, const QString &context)
{
    QVariantMap media;
    if (!value.isValid())
        return media;
    if (value.type() == QVariant::String) {
        if (!value.toString().isEmpty())
            media = QVariantMap { { c_keyType, DMediaConstants::C_MediaTypeText }, { c_keyText, value.toString() } };
    } else if (value.type() == QVariant::Map) {
        const QVariantMap map = value.toMap();
        if (!map.contains(c_keyType)) {
            D_STATIC_LOG(critical) << "ERROR:" << qPrintable(context) << ": No media type defined";
            return media;
        }
        const QString tag = map.value(c_keyType).toString();
        // The fallback _CeMtNbr keeps an unknown tag from passing for a Text: it differs from
        // CeMtText and so ends in the error below.
        if (DMediaConstants::getTypeFromTag(tag, DMediaConstants::_CeMtNbr) != DMediaConstants::CeMtText) {
            D_STATIC_LOG(critical) << "ERROR:" << qPrintable(context) << ": Invalid instructions media type :" << tag;
            return media;
        }
        if (map.value(c_keyText).toString().isEmpty())
            return media;
        media = map;
    } else {
        D_STATIC_LOG(critical) << "ERROR:" << qPrintable(context) << ": Unmanaged media data format :" << typeNameOf(value);
        return media;
    }
    addDefaultSize(media);
    // A role stored in the map wins; the default is one that the panels made by generateLayout()
    // for instructions carry.
    if (!media.contains(c_keyRole))
        media.insert(c_keyRole, DMediaConstants::roleToString(DMediaConstants::CePrInstructions));
    return media;
}

/*
 * A step medium as a media map, given the role of template panel \a index
 * when it has none: only a Text with a text or a file with a source counts.
 */
QVariantMap convertStepMedia(const QVariant &value, int index, const QString &context)
{
    QVariantMap media;
    if (!value.isValid())
        return media;
    if (value.type() != QVariant::Map) {
        D_STATIC_LOG(critical) << "ERROR:" << qPrintable(context) << ": Unmanaged media data format :" << typeNameOf(value);
        return media;
    }
    const QVariantMap map = value.toMap();
    if (!map.contains(c_keyType)) {
        D_STATIC_LOG(critical) << "ERROR:" << qPrintable(context) << ": No media type defined";
        return media;
    }
    const QString tag = map.value(c_keyType).toString();
    // Text is checked for its text and files for their source, so an entry left blank is dropped
    // without an error. Only Text gets a default size.
    switch (DMediaConstants::getTypeFromTag(tag, DMediaConstants::_CeMtNbr)) {
    case DMediaConstants::CeMtText:
        if (map.value(c_keyText).toString().isEmpty())
            return media;
        media = map;
        addDefaultSize(media);
        break;
    case DMediaConstants::CeMtImage:
    case DMediaConstants::CeMtVideo:
    case DMediaConstants::CeMtPdfDoc:
        if (map.value(c_keySource).toString().isEmpty())
            return media;
        media = map;
        break;
    case DMediaConstants::_CeMtNbr:
        D_STATIC_LOG(critical) << "ERROR:" << qPrintable(context) << ": Invalid instructions media type :" << tag;
        return media;
    // A type that is known but is not handled above gives an empty map without a log entry, unlike
    // an unknown tag.
    default:
        return media;
    }
    if (!media.contains(c_keyRole)) {
        static const QList<DMediaConstants::EnPanelRole> templateRoles {
            DMediaConstants::CePrStep1, DMediaConstants::CePrStep2, DMediaConstants::CePrStep3
        };
        // Indexes 0, 1 and 2 give the roles CePrStep1, CePrStep2 and CePrStep3; from 3 on the role
        // is empty, as no template panel is left.
        media.insert(c_keyRole,
                     index < templateRoles.size() ? DMediaConstants::roleToString(templateRoles.at(index)) : QString());
    }
    return media;
}

QVariantMap generatedPanel(DMediaConstants::PanelRoles roles)
{
    return QVariantMap { { c_keyX, 0 },          { c_keyY, 0 },           { c_keyWidth, 100 },
                         { c_keyHeight, 100 },   { c_keyOpacity, 100 },   { c_keyFloating, false },
                         { c_keyRoles, DMediaConstants::rolesToString(roles) } };
}

/*
 * Gives an older "mediaData" the panels and template it did not store,
 * from the number of instructions (0 or 1), step media and action media
 * (0 or 1) found. Returns false when there is nothing to show or more than
 * the three panels of a template can hold.
 */
bool generateLayout(QVariantMap &mediaData, int instructions, int stepMedia, int actionMedia)
{
    using C = DMediaConstants;
    // The count decides the number of panels, the template and the separators. One step medium
    // with instructions counts 2 and gives two rows; adding an action medium counts 3 and gives
    // the template with one row on the bottom.
    const int count = instructions + stepMedia + actionMedia;
    // Each set joins a panel's place, CePrStep1 to CePrStep3, with its use. This matches the roles
    // handed out by convertStepMedia() from the index and by convertInstructions() as a default.
    const C::PanelRoles target = C::PanelRoles(C::CePrStep1) | C::CePrTarget;
    const C::PanelRoles targetOfActions = target | C::CePrAction;
    const C::PanelRoles secondInstructions = C::PanelRoles(C::CePrStep2) | C::CePrInstructions;
    const C::PanelRoles secondAction = C::PanelRoles(C::CePrStep2) | C::CePrAction;

    QList<C::PanelRoles> panels;
    C::EnMediaDisplayTemplate displayTemplate = C::CeMdtFull;
    // Stored separators are kept unless the chosen layout sets its own; without a stored one the
    // value is C_sepUnavailable.
    int sepV = mediaData.value(c_keySepV, C::C_sepUnavailable).toInt();
    const int sepH = mediaData.value(c_keySepH, C::C_sepUnavailable).toInt();
    switch (count) {
    case 0:
        return false;
    case 1:
        if (instructions == 1)
            panels = { C::PanelRoles(C::CePrStep1) | C::CePrInstructions };
        else
            panels = { stepMedia == 1 ? target : targetOfActions };
        break;
    case 2:
        if (instructions == 1) {
            panels = { stepMedia >= 1 ? target : targetOfActions, secondInstructions };
            displayTemplate = C::CeMdtTwoRows;
            // Instructions in a row of their own need the default instruction position, so a
            // stored vertical separator is replaced here, and likewise for three panels.
            sepV = C::C_defInstrSepVPos;
        } else {
            // Without instructions the two items are a step and an action medium or two step
            // media; the second panel serves both cases through its CePrStep2 and CePrAction
            // roles.
            panels = { target, secondAction };
            displayTemplate = C::CeMdtTwoColumns;
        }
        break;
    case 3:
        panels = { target, secondAction, C::PanelRoles(C::CePrStep3) | C::CePrInstructions };
        displayTemplate = C::CeMdtOneRowOnBottom;
        sepV = C::C_defInstrSepVPos;
        break;
    default:
        D_STATIC_LOG(critical) << "ERROR: Invalid media data";
        return false;
    }

    QVariantList panelMaps;
    for (const C::PanelRoles roles : qAsConst(panels))
        panelMaps.append(generatedPanel(roles));
    mediaData.insert(c_keyPanels, panelMaps);
    // The template is written as its tag, since the result has to look like a stored "mediaData"
    // map for loadFromMap().
    mediaData.insert(c_keyTemplate, C::getTagFromTemplate(displayTemplate, QString()));
    mediaData.insert(c_keySepH, sepH);
    mediaData.insert(c_keySepV, sepV);
    return true;
}

} // namespace

// Brings each form of step map to one "mediaData" map, then loads it. A "mediaData" with panels is
// taken as it is, one without panels has its media converted, and a step without "mediaData" is
// read from its "media" and "instructions". Actions of the step are added when the map has none,
// and missing panels are generated last, because the layout depends on the counts gathered before.
// The result is null when there is nothing to show.
DMediaData *DMediaData::setFromSequenceStepMap(const QVariantMap &stepMap, Sequence *sequence, QObject *parent)
{
    QVariantMap mediaData;
    int instructions = 0;
    int stepMediaCount = 0;
    int actionMedia = 0;

    // Older forms: the converted step media, then the instructions, become the "stepMedia".
    const auto collectStepMedia = [&](QVariantList converted, const QVariant &instructionsValue) {
        // Rejected media are empty maps and have to go before counting, or they would claim a
        // panel. The instructions are appended after the count, as generateLayout() counts them
        // separately.
        converted.removeAll(QVariantMap());
        stepMediaCount = converted.size();
        const QVariantMap instructionsMedia = convertInstructions(instructionsValue, QStringLiteral("Step instructions"));
        if (!instructionsMedia.isEmpty()) {
            converted.append(instructionsMedia);
            instructions = 1;
        }
        if (!converted.isEmpty())
            mediaData.insert(c_keyStepMedia, converted);
    };

    if (stepMap.contains(c_keyMediaData)) {
        const QVariant value = stepMap.value(c_keyMediaData);
        if (value.type() == QVariant::Map) {
            mediaData = value.toMap();
            if (!mediaData.contains(c_keyPanels)) {
                QVariantList converted;
                // Taking the entries out of the map ensures that the older forms do not stay
                // behind when none of them can be converted.
                const QVariant stepMedia = mediaData.take(c_keyStepMedia);
                if (stepMedia.canConvert<QVariantList>()) {
                    const QVariantList list = stepMedia.toList();
                    for (int k = 0; k < list.size(); ++k) {
                        converted.append(convertStepMedia(
                            list.at(k), k, QStringLiteral("Step media %1 / %2").arg(k + 1).arg(list.size())));
                    }
                }
                collectStepMedia(converted, mediaData.take(c_keyInstructions));
            }
        } else {
            D_STATIC_LOG(critical) << "ERROR: Unmanaged media data format :" << typeNameOf(value);
        }
    } else if (stepMap.contains(c_keyMedia) || stepMap.contains(c_keyInstructions)) {
        collectStepMedia({ convertStepMedia(stepMap.value(c_keyMedia), 0, QStringLiteral("Step media")) },
                         stepMap.value(c_keyInstructions));
    }

    // Actions stored inside "mediaData" take precedence; the step's own list is read only when
    // there are none, even if the panels are already known.
    if (!mediaData.contains(c_keyActions) && stepMap.value(c_keyActions).type() == QVariant::List) {
        const QVariantList actions = stepMap.value(c_keyActions).toList();
        QVariantMap entries;
        for (int k = 0; k < actions.size(); ++k) {
            const QString context = QStringLiteral("Action %1 / %2").arg(k + 1).arg(actions.size());
            const QVariant &action = actions.at(k);
            if (action.type() != QVariant::Map) {
                D_STATIC_LOG(critical) << "ERROR:" << qPrintable(context) << ": Unmanaged media data format :"
                                       << typeNameOf(action);
                // A faulty action is left out on its own, and the remaining ones are still read.
                continue;
            }
            const QVariantMap actionMap = action.toMap();
            const QString id = actionMap.value(c_keyId).toString();
            if (id.isEmpty()) {
                D_STATIC_LOG(critical) << "ERROR:" << qPrintable(context) << ": No ID available";
                continue;
            }
            QVariantMap entry;
            const QVariantMap actionInstructions = convertInstructions(actionMap.value(c_keyInstructions), context);
            if (!actionInstructions.isEmpty()) {
                entry.insert(c_keyInstructions, actionInstructions);
                // This is a flag, not a sum: the instructions of the step and of its actions share
                // one panel. Three actions with instructions still count 1, and the same holds for
                // their media below.
                instructions = 1;
            }
            // The step media count serves as the index, so the action's medium gets the place
            // after them: with one step medium the index is 1 and the role CePrStep2, which the
            // second generated panel has.
            const QVariantMap media = convertStepMedia(actionMap.value(c_keyMedia), stepMediaCount, context);
            if (!media.isEmpty()) {
                entry.insert(c_keyMedia, media);
                actionMedia = 1;
            }
            // Entries are keyed by identifier, so a later action with the same one replaces the
            // earlier entry. An action with nothing to show gets no entry.
            if (!entry.isEmpty())
                entries.insert(id, entry);
        }
        if (!entries.isEmpty())
            mediaData.insert(c_keyActions, entries);
    }

    // Both null returns come before any object is created or loaded, so a DMediaData passed as
    // parent keeps its former content.
    if (mediaData.isEmpty())
        return nullptr;
    if (!mediaData.contains(c_keyPanels) && !generateLayout(mediaData, instructions, stepMediaCount, actionMedia))
        return nullptr;

    // A parent that is itself a DMediaData is reloaded in place, and the sequence argument then
    // goes unused; any other parent, or none, gets a new object.
    DMediaData *target = qobject_cast<DMediaData *>(parent);
    if (!target)
        target = new DMediaData(sequence, parent);
    // Without this the QML engine could take ownership of an object that has no parent and delete
    // it while C++ still uses it.
    QQmlEngine::setObjectOwnership(target, QQmlEngine::CppOwnership);
    target->loadFromMap(mediaData);
    return target;
}

void DMediaData::loadFromJson(const QJsonObject &stepObject)
{
    // Passing this object as the parent makes the reader reload it instead of creating another
    // one.
    setFromSequenceStepMap(stepObject.toVariantMap(), m_sequence, this);
}
