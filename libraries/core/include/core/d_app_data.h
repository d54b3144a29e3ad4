#pragma once

#include <core/appcore_global.h>

#include <QColor>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>

class QJSEngine;
class QQmlEngine;

// A constant both native code (DAppData::name) and QML (AppData.name) read.
// The property's getter gets its own name so that the static member keeps
// the constant's name.
#define D_APP_DATA_CONSTANT_(Type, name, ...)                                                                          \
    Q_PROPERTY(Type name READ get_##name CONSTANT)                                                                     \
public:                                                                                                                \
    static inline const Type name = __VA_ARGS__;                                                                       \
    static Type get_##name()                                                                                           \
    {                                                                                                                  \
        return name;                                                                                                   \
    }

#define D_APP_DATA_STRING_(name, value) D_APP_DATA_CONSTANT_(QString, name, QStringLiteral(value))
#define D_APP_DATA_INT_(name, value) D_APP_DATA_CONSTANT_(int, name, value)
#define D_APP_DATA_COLOR_(name, red, green, blue) D_APP_DATA_CONSTANT_(QColor, name, QColor(red, green, blue))

/*!
 * The application's fixed vocabulary, shared by the QML user interface
 * (the singleton AppData of module App 1.0) and the native code: the keys
 * of the maps that lists hand to QML, the step tags, page and menu names,
 * step categories, graph drawing constants, tool type codes, three
 * enumerations, the sequence edition statuses, and the step catalogue.
 *
 * The class holds no state of its own: every constant and list is
 * class-wide and every function static, so any number of instances behave
 * the same and native code needs none.
 *
 * The step catalogue gives each step type (EnSequenceStepType) its tag,
 * icon, step plug-in, category and place in the editor's palette. Its
 * model is built at the first call of any catalogue function, with the
 * display names translated then; it is never rebuilt, so the names keep
 * the language of that first call. The status list behaves the same way.
 *
 * Everything runs on the main thread; nothing is locked.
 */
class APPCORE_EXPORT DAppData : public QObject
{
    Q_OBJECT

    // Keys of the maps that native lists hand to QML, and field names of action parameter lists.
    D_APP_DATA_STRING_(C_ModelKeyAllowed, "allowed")
    D_APP_DATA_STRING_(C_ModelKeyBadge, "badge")
    D_APP_DATA_STRING_(C_ModelKeyCategory, "category")
    D_APP_DATA_STRING_(C_ModelKeyDisplayOrder, "dispOrder")
    D_APP_DATA_STRING_(C_ModelKeyIcon, "icon")
    D_APP_DATA_STRING_(C_ModelKeyId, "id")
    D_APP_DATA_STRING_(C_ModelKeyName, "name")
    D_APP_DATA_STRING_(C_ModelKeyNumber, "number")
    D_APP_DATA_STRING_(C_ModelKeyPermanent, "permanent")
    D_APP_DATA_STRING_(C_ModelKeyPluginUuid, "pluginUuid")
    D_APP_DATA_STRING_(C_ModelKeyRoles, "roles")
    D_APP_DATA_STRING_(C_ModelKeyTag, "tag")
    D_APP_DATA_STRING_(C_ModelKeyText, "text")
    D_APP_DATA_STRING_(C_ModelKeyValidity, "validity")
    D_APP_DATA_STRING_(C_ModelKeyValue, "value")
    D_APP_DATA_STRING_(C_ModelKeyVisible, "visibility")
    D_APP_DATA_STRING_(C_FieldNameChannel, "channel")
    D_APP_DATA_STRING_(C_FieldNameChannels, "channels")

    // Step type tags: what sequences store as a step's type.
    D_APP_DATA_STRING_(C_analogInputStep, "analogInput")
    D_APP_DATA_STRING_(C_buttonInputStep, "buttonInput")
    D_APP_DATA_STRING_(C_measurementStep, "measurement")
    D_APP_DATA_STRING_(C_digitalInputStep, "digitalInput")
    D_APP_DATA_STRING_(C_digitalOutputStep, "digitalOutput")
    D_APP_DATA_STRING_(C_externalDataStep, "externalData")
    D_APP_DATA_STRING_(C_externalTighteningStep, "externalTightening")
    D_APP_DATA_STRING_(C_inputPollingStep, "inputPolling")
    D_APP_DATA_STRING_(C_inputTypeStep, "Input")
    D_APP_DATA_STRING_(C_messageStep, "message")
    D_APP_DATA_STRING_(C_pickingStep, "picking")
    D_APP_DATA_STRING_(C_photoInputStep, "photoInput")
    D_APP_DATA_STRING_(C_labelPrintStep, "labelPrint")
    D_APP_DATA_STRING_(C_seqInStep, "link in")
    D_APP_DATA_STRING_(C_seqInfoStep, "tab")
    D_APP_DATA_STRING_(C_seqOutStep, "link out")
    D_APP_DATA_STRING_(C_stopInputPollingStep, "stopInputPolling")
    D_APP_DATA_STRING_(C_subInStep, "subIn")
    D_APP_DATA_STRING_(C_subOutStep, "subOut")
    D_APP_DATA_STRING_(C_switchStep, "switch")
    D_APP_DATA_STRING_(C_tighteningStep, "tightening")
    D_APP_DATA_STRING_(C_visionStep, "vision")
    D_APP_DATA_STRING_(C_userInputStep, "userInput")
    D_APP_DATA_STRING_(C_extractorStep, "variablesExtractor")
    D_APP_DATA_STRING_(C_externalResultsStep, "externalResults")
    D_APP_DATA_STRING_(C_toolBackupStep, "toolBackup")
    D_APP_DATA_STRING_(C_undecidedStep, "undecided")
    D_APP_DATA_STRING_(C_STEPS_SEPARATOR, "_separator_")

    // Page, tile and menu names.
    D_APP_DATA_STRING_(C_tileScreenNameProfiles, "profile")
    D_APP_DATA_STRING_(C_tileScreenNameImport, "import")
    D_APP_DATA_STRING_(C_tileScreenNameExport, "export")
    D_APP_DATA_STRING_(C_tileScreenNameClone, "clone")
    D_APP_DATA_STRING_(C_tileScreenNameEditor, "editor")
    D_APP_DATA_STRING_(C_tileScreenNameMaintenance, "maintenance")
    D_APP_DATA_STRING_(C_tileScreenNameProduction, "production")
    D_APP_DATA_STRING_(C_tileScreenNameSequenceRework, "sequenceRework")
    D_APP_DATA_STRING_(C_tileScreenNameViewReport, "viewReport")
    D_APP_DATA_STRING_(C_mainScreenNameConfiguration, "configuration")
    D_APP_DATA_STRING_(C_mainScreenNameEditor, "editor")
    D_APP_DATA_STRING_(C_mainScreenNameMaintenance, "maintenance")
    D_APP_DATA_STRING_(C_mainScreenNameProduction, "production")
    D_APP_DATA_STRING_(C_mainScreenNameViewReport, "viewReport")
    D_APP_DATA_STRING_(C_configurationScreenNameBarcode, "barcode")
    D_APP_DATA_STRING_(C_configurationScreenNameDirectories, "directories")
    D_APP_DATA_STRING_(C_configurationScreenNameGeneral, "general")
    D_APP_DATA_STRING_(C_configurationScreenNameHome, "home")
    D_APP_DATA_STRING_(C_configurationScreenNameNetworks, "networks")
    D_APP_DATA_STRING_(C_configurationScreenNamePrinters, "printer")
    D_APP_DATA_STRING_(C_configurationScreenNameRegionalSettings, "regionalSettings")
    D_APP_DATA_STRING_(C_configurationScreenNameReportTemplates, "reportTemplates")
    D_APP_DATA_STRING_(C_configurationScreenNameUsers, "users")
    D_APP_DATA_STRING_(C_configurationScreenNameUserGroups, "userGroups")
    D_APP_DATA_STRING_(C_configurationScreenNameWorkplace, "workplace")
    D_APP_DATA_STRING_(C_configurationScreenNameComments, "comments")
    D_APP_DATA_STRING_(C_configurationScreenNameSequence, "sequence")
    D_APP_DATA_STRING_(C_configurationScreenNameServices, "services")
    D_APP_DATA_STRING_(C_configurationScreenNameCommunication, "communication")
    D_APP_DATA_STRING_(C_maintenanceScreenNameDevicesTest, "devicesTest")
    D_APP_DATA_STRING_(C_maintenanceScreenNameHome, "home")
    D_APP_DATA_STRING_(C_maintenanceScreenNameStorage, "storage")
    D_APP_DATA_STRING_(C_maintenanceScreenNameSystemUpdate, "systemUpdate")
    D_APP_DATA_STRING_(C_maintenanceScreenNameWorkplace, "workplace")

    // Step categories, by which the editor colours step icons.
    D_APP_DATA_STRING_(C_stepCategoryToolAction, "stepCategoryToolAction")
    D_APP_DATA_STRING_(C_stepCategoryPollingAction, "stepCategoryPollingAction")
    D_APP_DATA_STRING_(C_stepCategoryGuiAction, "stepCategoryGuiAction")
    D_APP_DATA_STRING_(C_stepCategoryProccessing, "stepCategoryProccessing")
    D_APP_DATA_STRING_(C_stepCategorySubSequence, "stepCategorySubSequence")
    D_APP_DATA_STRING_(C_stepCategoryStartSequence, "stepCategoryStartSequence")
    D_APP_DATA_STRING_(C_stepCategoryEndSequence, "stepCategoryEndSequence")

    // The default edge style of the graph views: a curved line without end shapes.
    D_APP_DATA_COLOR_(C_grapEdgeLineColor, 199, 199, 199)
    D_APP_DATA_COLOR_(C_grapEdgeSelectedLineColor, 16, 61, 107)
    D_APP_DATA_INT_(C_grapEdgeLineSize, 2)
    D_APP_DATA_INT_(C_grapStepPortSize, 1)
    D_APP_DATA_INT_(C_graphEdgeType, 2)
    D_APP_DATA_INT_(C_graphEdgeSrcShape, 0)
    D_APP_DATA_INT_(C_graphEdgeDstShape, 0)

    // Tool type codes; bit 7 asks the tools-list query for tools with a backup command only.
    D_APP_DATA_INT_(C_toolTypeUnknown, -1)
    D_APP_DATA_INT_(C_toolTypeTightening, 0)
    D_APP_DATA_INT_(C_toolTypePositioning, 1)
    D_APP_DATA_INT_(C_toolTypePicking, 2)
    D_APP_DATA_INT_(C_toolTypeGpio, 3)
    D_APP_DATA_INT_(C_toolTypeInputPolling, 4)
    D_APP_DATA_INT_(C_toolTypeBitSocket, 5)
    D_APP_DATA_INT_(C_toolTypeOther, 6)
    D_APP_DATA_INT_(C_toolTypeVision, 7)
    D_APP_DATA_INT_(C_toolTypeCaliper, 8)
    D_APP_DATA_INT_(C_toolTypeBkpTightening, 128)

public:
    //! The kind of a sequence step.
    enum EnSequenceStepType {
        CeSstUndefined = 0,
        CeSstAnalogInput,
        CeSstButtonInput,
        CeSstMeasurement,
        CeSstDigitalInput,
        CeSstDigitalOutput,
        CeSstExternalData,
        CeSstExternalTightening,
        CeSstInputPolling,
        CeSstMessage,
        CeSstPicking,
        CeSstPhotoInput,
        CeSstLabelPrint,
        CeSstSeqIn,
        CeSstSeqOut,
        CeSstStopInputPolling,
        CeSstSubIn,
        CeSstSubOut,
        CeSstSwitch,
        CeSstTightening,
        CeSstUserInput,
        CeSstVariablesExtractor,
        CeSstExternalResults,
        CeSstToolBackup,
        CeSstVision,
        CeSstUndecided,
        _CeSstNbr
    };
    Q_ENUM(EnSequenceStepType)

    //! The function mode of the application; each main page asks for its own.
    //! Based on int: QML hands modes over as numbers, which may lie outside the list.
    enum EnApplicationFunctionMode : int {
        CeAfmNone = 0,
        CeAfmWelcome,
        CeAfmConfiguration,
        CeAfmEdition,
        CeAfmProduction,
        CeAfmConsultation,
        CeAfmMaintenance
    };
    Q_ENUM(EnApplicationFunctionMode)

    //! The edition status of a sequence.
    enum EnSequenceEditionStatus { CeSesTest = 0, CeSesActive, CeSesController, CeSesInactive, _ceSesNbr };
    Q_ENUM(EnSequenceEditionStatus)

    static constexpr int c_invalidModelIndex = -1;

    //! The edition statuses: "value" and the one-letter "tag" a sequence stores.
    static const QVariantList c_sequenceStatusModel;
    //! The step catalogue, one entry per step type, in catalogue order.
    static const QVariantList c_sequenceStepsModel;
    //! The palette's separator entry; no catalogue entry.
    static const QVariantMap c_separatorMap;

    explicit DAppData(QObject *parent = nullptr);

    //! Registers the singleton AppData in module App 1.0, on the first call only.
    static void registerQmlSingleton();
    //! The singleton provider: a new DAppData without parent, owned by the engine.
    static QObject *qmlSingletonProvider(QQmlEngine *engine, QJSEngine *scriptEngine);

    //! The edition statuses with "value", "tag" and the translated "name"; empty when the built-in table is corrupt.
    Q_INVOKABLE static QVariantList getSequenceStatusModel();
    //! One file pattern ("*.png") per image format the station can read, in the image reader's order.
    Q_INVOKABLE static QStringList getSupportedImageExtensions();
    //! Builds the status list on the first call; whether it holds every built-in entry.
    static bool initSequenceStatusModel();

    //! Builds the step model on the first call; whether it holds every catalogue entry.
    static bool initSequenceStepsModel();
    //! The model item of \a tag into \a item; an empty tag fails without a log line.
    static bool getStepModelItem(QVariantMap &item, const QString &tag);
    //! The model item of the step type \a id into \a item.
    static bool getStepModelItem(QVariantMap &item, EnSequenceStepType id);
    //! The model item at position \a index into \a item.
    static bool getStepModelItem(QVariantMap &item, int index);

    Q_INVOKABLE static EnSequenceStepType getStepTypeIdFromTag(const QString &stepTypeTag);
    Q_INVOKABLE static QString getStepTypeTagFromId(EnSequenceStepType stepTypeId);
    Q_INVOKABLE static QString getStepIconFromTag(const QString &stepTypeTag);
    Q_INVOKABLE static QString getStepIconFromId(EnSequenceStepType stepTypeId);
    Q_INVOKABLE static QString getStepCategoryFromTag(const QString &stepTypeTag);
    Q_INVOKABLE static QString getStepCategoryFromId(EnSequenceStepType stepTypeId);
    Q_INVOKABLE static QUuid getStepPlluginUuidFromTag(const QString &stepTypeTag);
    Q_INVOKABLE static QUuid getStepPlluginUuidFromId(EnSequenceStepType stepTypeId);
    Q_INVOKABLE static QString getStepNameTranslatedFromTag(const QString &stepTypeTag);
    //! The display name of the step type \a tag; empty for an unknown tag.
    static QString getStepName(const QString &tag);
    static QString getStepName(EnSequenceStepType id);
    /*!
     * The editor's palette: the catalogue entries with a display order, in
     * that order, with a separator entry wherever the category changes.
     */
    Q_INVOKABLE static QVariantList getAvailableStepsModel();

private:
    static bool copyModelItem(QVariantMap &item, int position);

    static QVariantList m_sequenceStatusModel;
    static QVariantList m_sequenceStepsModel;
    static QMap<int, int> m_sequenceStepIdsModelIndexes;
    static QMap<QString, int> m_sequenceStepTagsModelIndexes;
};
