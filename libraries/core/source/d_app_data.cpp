/*
 * Turns one static table of step types into the lookups and the editor palette that DAppData
 * offers. While static objects are initialised, the table becomes a constant list of maps without
 * display names. The first lookup copies that list, adds the translated names and fills two maps
 * leading from a type number or a tag to a list position. The getters reach an entry through
 * getStepModelItem, which triggers this build, so callers need no set-up call. The edition
 * statuses get their names in the same late step. A failed lookup gives a neutral answer: an empty
 * string, a null UUID or CeSstUndefined.
 */
#include <core/d_app_data.h>

#include <utilities/logging/d_utilities_log.h>

#include <QImageReader>
#include <QMetaEnum>
#include <QQmlEngine>

namespace {

// One step type as plain constant data. catalogueEntries turns the rows into maps, and stepTextId
// returns to them for the display name, so a new step type needs one row with its own value and
// tag.
struct CatalogueRow
{
    DAppData::EnSequenceStepType value;
    // Refers to the constant in DAppData instead of copying it. Those constants are defined in the
    // header included above, so they are constructed before catalogueEntries reads them during
    // static initialisation.
    const QString &tag;
    const char *icon;
    // Null for a step type without a plug-in, which catalogueEntries turns into a null UUID.
    const char *pluginUuid;
    const QString &category;
    // The place in the palette; -1 keeps the step out of it. Gaps are harmless (11 is followed by
    // 20), but shown rows must not share a number, because getAvailableStepsModel uses it as a map
    // key and the later row would replace the earlier one.
    int displayOrder;
    //! The translation identifier of the display name; none for the placeholder "undecided".
    const char *textId;
};

// Shared by the tightening, external tightening and vision rows, so a plug-in UUID does not
// identify a single step type.
const char c_tighteningPlugin[] = "{5643e712-6ad6-4976-ac38-7077b29f601b}";
const char c_gpioPlugin[] = "{67bee246-30d4-440f-a74d-eb9a84b1f757}";

// The catalogue in its order; the position of an entry is its row.
const CatalogueRow c_catalogue[] = {
    { DAppData::CeSstAnalogInput, DAppData::C_analogInputStep, "icon-analoginput",
        //% "Analog input"
        "{d0f54553-52cf-45c5-8a55-e2623a1feb81}", DAppData::C_stepCategoryToolAction, 7,
        QT_TRID_NOOP("DAppData_Analog_Input") },
    { DAppData::CeSstButtonInput, DAppData::C_buttonInputStep, "icon-buttoninput",
        //% "Buttons input"
        "{45f454a1-decd-4f23-920d-027fe620f8b2}", DAppData::C_stepCategoryGuiAction, 21,
        QT_TRID_NOOP("DAppData_Buttons_Input") },
    { DAppData::CeSstMeasurement, DAppData::C_measurementStep, "icon-caliper", "{e84c3136-bb81-4c06-af64-1c9adc4439b5}",
        //% "Measurement"
        DAppData::C_stepCategoryToolAction, 8, QT_TRID_NOOP("DAppData_Measurement") },
    { DAppData::CeSstDigitalInput, DAppData::C_digitalInputStep, "icon-digitalinput", c_gpioPlugin,
        //% "Digital input"
        DAppData::C_stepCategoryToolAction, 3, QT_TRID_NOOP("DAppData_Digital_Input") },
    { DAppData::CeSstDigitalOutput, DAppData::C_digitalOutputStep, "icon-digitalouput", c_gpioPlugin,
        //% "Digital output"
        DAppData::C_stepCategoryToolAction, 4, QT_TRID_NOOP("DAppData_Digital_Output") },
    { DAppData::CeSstExternalData, DAppData::C_externalDataStep, "icon-externaldata",
        //% "External data"
        "{b75e0b61-a2cf-4925-8bda-fbe5bcbf9655}", DAppData::C_stepCategoryProccessing, 32,
        QT_TRID_NOOP("DAppData_External_Data") },
    { DAppData::CeSstExternalTightening, DAppData::C_externalTighteningStep, "icon-tighteningfromdata",
        //% "External assembly"
        c_tighteningPlugin, DAppData::C_stepCategoryToolAction, 1, QT_TRID_NOOP("DAppData_External_Assembly") },
    { DAppData::CeSstInputPolling, DAppData::C_inputPollingStep, "icon-inputpolling",
        //% "Input polling"
        "{4d1e861b-8835-40bc-ac34-413e36300a1a}", DAppData::C_stepCategoryPollingAction, 10,
        QT_TRID_NOOP("DAppData_Input_Polling") },
    { DAppData::CeSstMessage, DAppData::C_messageStep, "icon-message", "{84419b0c-1814-445a-9168-9936b986d0c5}",
        //% "Message"
        DAppData::C_stepCategoryGuiAction, 22, QT_TRID_NOOP("DAppData_Message") },
    { DAppData::CeSstPicking, DAppData::C_pickingStep, "icon-picking", "{b74cb999-75ed-4c42-9d3d-2b580f1bc8d3}",
        //% "Picking"
        DAppData::C_stepCategoryToolAction, 2, QT_TRID_NOOP("DAppData_Picking") },
    { DAppData::CeSstPhotoInput, DAppData::C_photoInputStep, "icon-photoinput",
        //% "Photo input"
        "{b8f265e5-7ed4-478e-ae22-0c64b7009389}", DAppData::C_stepCategoryToolAction, 6,
        QT_TRID_NOOP("DAppData_Photo_Input") },
    { DAppData::CeSstLabelPrint, DAppData::C_labelPrintStep, "icon-labelprint",
        //% "Label print"
        "{8c764d35-74d2-4dde-b3c6-2db4c82b3664}", DAppData::C_stepCategoryToolAction, 5,
        QT_TRID_NOOP("DAppData_Label_Print") },
    { DAppData::CeSstSeqIn, DAppData::C_seqInStep, "", nullptr, DAppData::C_stepCategoryStartSequence, -1,
        //% "Sequence begin"
        QT_TRID_NOOP("DAppData_Sequence_Begin") },
    { DAppData::CeSstSeqOut, DAppData::C_seqOutStep, "", nullptr, DAppData::C_stepCategoryEndSequence, -1,
        //% "Sequence end"
        QT_TRID_NOOP("DAppData_Sequence_End") },
    { DAppData::CeSstStopInputPolling, DAppData::C_stopInputPollingStep, "icon-inputpollingstop", nullptr,
        //% "Stop input polling"
        DAppData::C_stepCategoryPollingAction, 11, QT_TRID_NOOP("DAppData_Stop_Input_Polling") },
    { DAppData::CeSstSubIn, DAppData::C_subInStep, "icon-login-light", nullptr, DAppData::C_stepCategorySubSequence, -1,
        //% "Sub-sequence begin"
        QT_TRID_NOOP("DAppData_Sub_Sequence_Begin") },
    { DAppData::CeSstSubOut, DAppData::C_subOutStep, "icon-logout-light", nullptr, DAppData::C_stepCategorySubSequence,
        //% "Sub-sequence end"
        -1, QT_TRID_NOOP("DAppData_Sub_Sequence_End") },
    { DAppData::CeSstSwitch, DAppData::C_switchStep, "icon-switch", "{e24da115-50e2-4ab6-9c73-36af9dc62f42}",
        //% "Switch"
        DAppData::C_stepCategoryProccessing, 31, QT_TRID_NOOP("DAppData_Switch") },
    { DAppData::CeSstTightening, DAppData::C_tighteningStep, "icon-vissage", c_tighteningPlugin,
        //% "Assembly"
        DAppData::C_stepCategoryToolAction, 0, QT_TRID_NOOP("DAppData_Assembly") },
    { DAppData::CeSstVision, DAppData::C_visionStep, "icon-vision", c_tighteningPlugin,
        //% "Vision"
        DAppData::C_stepCategoryToolAction, 9, QT_TRID_NOOP("DAppData_Vision") },
    { DAppData::CeSstUserInput, DAppData::C_userInputStep, "icon-userinput", "{570147bc-fa5a-4922-a89e-023abf08b49f}",
        //% "User input"
        DAppData::C_stepCategoryGuiAction, 20, QT_TRID_NOOP("DAppData_User_Input") },
    { DAppData::CeSstVariablesExtractor, DAppData::C_extractorStep, "icon-variablesextractor",
        "{d2a27e2c-bad6-44be-8255-b08871033492}", DAppData::C_stepCategoryProccessing, 30,
        //% "Variables extractor"
        QT_TRID_NOOP("DAppData_Variables_Extractor") },
    { DAppData::CeSstExternalResults, DAppData::C_externalResultsStep, "icon-install",
        "{4f8c312c-c58e-4a42-9a9b-41061af482a0}", DAppData::C_stepCategoryProccessing, 33,
        //% "External results"
        QT_TRID_NOOP("DAppData_External_results") },
    { DAppData::CeSstToolBackup, DAppData::C_toolBackupStep, "icon-uploadsettings",
        //% "Tool backup"
        "{ca2461d4-4557-4318-a154-e851c68c4fa3}", DAppData::C_stepCategoryProccessing, 34,
        QT_TRID_NOOP("DAppData_Tool_backup") },
    { DAppData::CeSstUndecided, DAppData::C_undecidedStep, "icon-help", nullptr, DAppData::C_stepCategoryProccessing,
        -1, nullptr },
};

// Runs during static initialisation, when a translator may not be installed yet. The display name
// is therefore left out here and added by initSequenceStepsModel.
QVariantList catalogueEntries()
{
    QVariantList entries;
    for (const CatalogueRow &row : c_catalogue) {
        entries.append(QVariantMap {
            { DAppData::C_ModelKeyValue, int(row.value) },
            { DAppData::C_ModelKeyTag, row.tag },
            { DAppData::C_ModelKeyIcon, QString::fromLatin1(row.icon) },
            { DAppData::C_ModelKeyPluginUuid, QUuid(row.pluginUuid) },
            { DAppData::C_ModelKeyCategory, row.category },
            { DAppData::C_ModelKeyDisplayOrder, row.displayOrder },
        });
    }
    return entries;
}

// Returns null both for a number without a row and for "undecided", whose row has no identifier.
// The linear search is done while the model is built, not on each lookup.
const char *stepTextId(int value)
{
    for (const CatalogueRow &row : c_catalogue) {
        if (row.value == value)
            return row.textId;
    }
    return nullptr;
}

// The array is indexed by the status number, so its order must match EnSequenceEditionStatus: 0
// gives "In test", 3 gives "Inactive". There is no range check here; initSequenceStatusModel
// rejects other values before it calls.
const char *statusTextId(int value)
{
    static const char *const ids[] = {
        //% "In test"
        QT_TRID_NOOP("SequenceEditor_In_test"),
        //% "Active"
        QT_TRID_NOOP("SequenceEditor_Active"),
        //% "Inspection"
        QT_TRID_NOOP("SequenceEditor_Control"),
        //% "Inactive"
        QT_TRID_NOOP("SequenceEditor_Inactive"),
    };
    return ids[value];
}

QByteArray stepTypeName(int id)
{
    // valueToKey returns null for a number outside the enumeration, so 40 is logged as "40" while
    // 0 is logged as "CeSstUndefined".
    const char *name = QMetaEnum::fromType<DAppData::EnSequenceStepType>().valueToKey(id);
    return name ? QByteArray(name) : QByteArray::number(id);
}

void logCorruptedModel()
{
    D_STATIC_LOG(critical) << "ERROR: Model content corrupted";
}

// Reads one field of the catalogue item found under \a key, or the neutral answer.
template<typename Key>
QVariant stepField(const Key &key, const QString &field)
{
    QVariantMap item;
    // The key's type selects the overload: a QString searches the tags, an EnSequenceStepType the
    // type numbers. A plain int would select the overload for list positions and read a different
    // entry. The invalid QVariant returned on failure converts to an empty string or a null UUID.
    return DAppData::getStepModelItem(item, key) ? item.value(field) : QVariant();
}

} // namespace

// Sequences store the letter, so changing one breaks the match with those already saved. The
// letters do not follow the English names: active is "V" and inactive is "D".
const QVariantList DAppData::c_sequenceStatusModel = {
    QVariantMap { { C_ModelKeyValue, int(CeSesTest) }, { C_ModelKeyTag, QStringLiteral("T") } },
    QVariantMap { { C_ModelKeyValue, int(CeSesActive) }, { C_ModelKeyTag, QStringLiteral("V") } },
    QVariantMap { { C_ModelKeyValue, int(CeSesController) }, { C_ModelKeyTag, QStringLiteral("C") } },
    QVariantMap { { C_ModelKeyValue, int(CeSesInactive) }, { C_ModelKeyTag, QStringLiteral("D") } },
};

const QVariantList DAppData::c_sequenceStepsModel = catalogueEntries();

// Has the keys of a catalogue entry but no display text. Its value, 26, lies one past the last
// step type, so it cannot be mistaken for a step.
const QVariantMap DAppData::c_separatorMap = {
    { C_ModelKeyValue, int(_CeSstNbr) },
    { C_ModelKeyTag, C_STEPS_SEPARATOR },
    { C_ModelKeyIcon, QString() },
    { C_ModelKeyPluginUuid, QUuid() },
    { C_ModelKeyCategory, QString() },
    { C_ModelKeyDisplayOrder, -1 },
};

QVariantList DAppData::m_sequenceStatusModel;
// Being empty is the sign that the model has not been built yet; the same holds for the status
// list.
QVariantList DAppData::m_sequenceStepsModel;
// Type number to list position. The two are not a fixed distance apart: vision has number 24 but
// position 19, while user input has 20 for both.
QMap<int, int> DAppData::m_sequenceStepIdsModelIndexes;
QMap<QString, int> DAppData::m_sequenceStepTagsModelIndexes;

DAppData::DAppData(QObject *parent)
    : QObject(parent)
{
}

void DAppData::registerQmlSingleton()
{
    // The initialiser of a local static runs once, so repeated calls do not register the type
    // again.
    static const bool registered = [] {
        qmlRegisterSingletonType<DAppData>("App", 1, 0, "AppData", &DAppData::qmlSingletonProvider);
        return true;
    }();
    Q_UNUSED(registered)
}

QObject *DAppData::qmlSingletonProvider(QQmlEngine *engine, QJSEngine *scriptEngine)
{
    Q_UNUSED(engine)
    Q_UNUSED(scriptEngine)
    return new DAppData;
}

bool DAppData::initSequenceStatusModel()
{
    // After the first build, a size comparison is enough to repeat the verdict: a rejected entry
    // leaves the list shorter than the built-in one.
    if (!m_sequenceStatusModel.isEmpty())
        return m_sequenceStatusModel.size() == c_sequenceStatusModel.size();
    bool complete = true;
    for (const QVariant &entry : c_sequenceStatusModel) {
        QVariantMap status = entry.toMap();
        bool isNumber = false;
        const int value = status.value(C_ModelKeyValue).toInt(&isNumber);
        // The range check must come before statusTextId, which uses the value as an array index.
        if (!isNumber || value < CeSesTest || value >= _ceSesNbr || status.value(C_ModelKeyTag).toString().isEmpty()) {
            logCorruptedModel();
            complete = false;
            continue;
        }
        // qtTrId looks the name up at this moment, so the translator has to be installed before
        // the first call.
        status.insert(C_ModelKeyName, qtTrId(statusTextId(value)));
        m_sequenceStatusModel.append(status);
    }
    return complete;
}

QVariantList DAppData::getSequenceStatusModel()
{
    return initSequenceStatusModel() ? m_sequenceStatusModel : QVariantList();
}

QStringList DAppData::getSupportedImageExtensions()
{
    QStringList patterns;
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (const QByteArray &format : formats)
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format).toLower());
    return patterns;
}

// A rejected entry is logged and skipped while the others are still added, but the result is then
// false, here and on later calls, and the lookups refuse to answer from the incomplete model.
bool DAppData::initSequenceStepsModel()
{
    if (!m_sequenceStepsModel.isEmpty())
        return m_sequenceStepsModel.size() == c_sequenceStepsModel.size();
    bool complete = true;
    for (const QVariant &entry : c_sequenceStepsModel) {
        QVariantMap item = entry.toMap();
        bool isNumber = false;
        const int value = item.value(C_ModelKeyValue).toInt(&isNumber);
        const QString tag = item.value(C_ModelKeyTag).toString();
        if (!isNumber || value < CeSstUndefined || value > _CeSstNbr || tag.isEmpty()) {
            logCorruptedModel();
            complete = false;
            continue;
        }
        // "undecided" has number 25, just above CeSstVision at 24, so it gets an empty text
        // instead of a translated name.
        const char *textId = value >= CeSstAnalogInput && value <= CeSstVision ? stepTextId(value) : nullptr;
        item.insert(C_ModelKeyText, textId ? qtTrId(textId) : QString());
        // Taken from the model's current size, not from a loop counter, so the indexes stay right
        // when an earlier entry was skipped.
        const int position = m_sequenceStepsModel.size();
        m_sequenceStepsModel.append(item);
        m_sequenceStepIdsModelIndexes.insert(value, position);
        m_sequenceStepTagsModelIndexes.insert(tag, position);
    }
    return complete;
}

// Leaves the item untouched on failure. The range check also catches c_invalidModelIndex, which
// the tag and number lookups pass when their key is missing.
bool DAppData::copyModelItem(QVariantMap &item, int position)
{
    if (position < 0 || position >= m_sequenceStepsModel.size())
        return false;
    item = m_sequenceStepsModel.at(position).toMap();
    return true;
}

bool DAppData::getStepModelItem(QVariantMap &item, const QString &tag)
{
    if (tag.isEmpty() || !initSequenceStepsModel())
        return false;
    if (copyModelItem(item, m_sequenceStepTagsModelIndexes.value(tag, c_invalidModelIndex)))
        return true;
    D_STATIC_LOG(critical) << "ERROR: Unmanaged step tag :" << qUtf8Printable(tag);
    return false;
}

bool DAppData::getStepModelItem(QVariantMap &item, EnSequenceStepType id)
{
    // Refuses 0 and 26, the undefined type and the end marker, before the model is even built.
    if (id < CeSstAnalogInput || id > CeSstUndecided) {
        D_STATIC_LOG(critical) << "ERROR: Invalid step Id :" << stepTypeName(id).constData();
        return false;
    }
    if (!initSequenceStepsModel())
        return false;
    if (copyModelItem(item, m_sequenceStepIdsModelIndexes.value(id, c_invalidModelIndex)))
        return true;
    D_STATIC_LOG(critical) << "ERROR: Unmanaged step Id :" << stepTypeName(id).constData();
    return false;
}

// Takes a position, not a type number: 0 is the analog input entry, whose type number is 1.
bool DAppData::getStepModelItem(QVariantMap &item, int index)
{
    if (!initSequenceStepsModel())
        return false;
    if (copyModelItem(item, index))
        return true;
    D_STATIC_LOG(critical) << "ERROR: Steps model index :" << index
                           << qUtf8Printable(
                                  QStringLiteral(" out of range : [0, %1[").arg(m_sequenceStepsModel.size()));
    return false;
}

DAppData::EnSequenceStepType DAppData::getStepTypeIdFromTag(const QString &stepTypeTag)
{
    QVariantMap item;
    // CeSstUndefined doubles as the failure answer, so an unknown or empty tag cannot be told from
    // it by the result alone.
    if (!getStepModelItem(item, stepTypeTag))
        return CeSstUndefined;
    bool isNumber = false;
    const int value = item.value(C_ModelKeyValue).toInt(&isNumber);
    if (!isNumber || value < CeSstUndefined || value > _CeSstNbr) {
        logCorruptedModel();
        return CeSstUndefined;
    }
    return EnSequenceStepType(value);
}

QString DAppData::getStepTypeTagFromId(EnSequenceStepType stepTypeId)
{
    return stepField(stepTypeId, C_ModelKeyTag).toString();
}

QString DAppData::getStepIconFromTag(const QString &stepTypeTag)
{
    return stepField(stepTypeTag, C_ModelKeyIcon).toString();
}

QString DAppData::getStepIconFromId(EnSequenceStepType stepTypeId)
{
    return stepField(stepTypeId, C_ModelKeyIcon).toString();
}

QString DAppData::getStepCategoryFromTag(const QString &stepTypeTag)
{
    return stepField(stepTypeTag, C_ModelKeyCategory).toString();
}

QString DAppData::getStepCategoryFromId(EnSequenceStepType stepTypeId)
{
    return stepField(stepTypeId, C_ModelKeyCategory).toString();
}

QUuid DAppData::getStepPlluginUuidFromTag(const QString &stepTypeTag)
{
    return stepField(stepTypeTag, C_ModelKeyPluginUuid).toUuid();
}

QUuid DAppData::getStepPlluginUuidFromId(EnSequenceStepType stepTypeId)
{
    return stepField(stepTypeId, C_ModelKeyPluginUuid).toUuid();
}

QString DAppData::getStepNameTranslatedFromTag(const QString &stepTypeTag)
{
    return getStepName(stepTypeTag);
}

QString DAppData::getStepName(const QString &tag)
{
    return stepField(tag, C_ModelKeyText).toString();
}

QString DAppData::getStepName(EnSequenceStepType id)
{
    return stepField(id, C_ModelKeyText).toString();
}

QVariantList DAppData::getAvailableStepsModel()
{
    QVariantList palette;
    if (!initSequenceStepsModel())
        return palette;
    // QMap iterates in ascending key order, which sorts the steps by display order without a
    // separate sort.
    QMap<int, int> positionsByOrder;
    for (int position = 0; position < m_sequenceStepsModel.size(); ++position) {
        const int order = m_sequenceStepsModel.at(position).toMap().value(C_ModelKeyDisplayOrder).toInt();
        // Drops the start, end, sub-sequence and undecided entries, which leaves 20 of the 25.
        if (order >= 0)
            positionsByOrder.insert(order, position);
    }
    QString previousCategory;
    for (const int position : qAsConst(positionsByOrder)) {
        const QVariantMap item = m_sequenceStepsModel.at(position).toMap();
        const QString category = item.value(C_ModelKeyCategory).toString();
        // The null string marks the first step, so no separator precedes it. Orders 9 and 10 go
        // from tool to polling actions and get one between them. With the later changes at 20 and
        // 30 that makes three separators, 23 entries in all. Steps of one category need adjacent
        // orders, or the category would appear as several groups.
        if (!previousCategory.isNull() && category != previousCategory)
            palette.append(c_separatorMap);
        previousCategory = category;
        palette.append(item);
    }
    return palette;
}
