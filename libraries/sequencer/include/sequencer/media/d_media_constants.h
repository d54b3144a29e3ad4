#pragma once

#include <sequencer/sequencerlib_global.h>

#include <QFileInfo>
#include <QFlags>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// A constant that native code reads as a class member and QML as a
// read-only property of the "MediaConstants" singleton.
#define D_MEDIA_CONSTANT_(Type, Name, Value)                                                                           \
public:                                                                                                                \
    static inline const Type Name = Value;                                                                             \
                                                                                                                       \
private:                                                                                                               \
    Type read_##Name() const                                                                                           \
    {                                                                                                                  \
        return Name;                                                                                                   \
    }                                                                                                                  \
    Q_PROPERTY(Type Name READ read_##Name CONSTANT)

/*!
 * The vocabulary of step media: media types, display templates, panel
 * destinations and panel roles, the tags under which they are written into
 * sequence files, the default media object and panels, the clamps of
 * separators and panel frames, and the three list models (media types,
 * display templates, panel roles) that QML offers in its selectors.
 *
 * Everything is class-wide and every operation is static; an instance only
 * serves QML as the singleton "MediaConstants" of module "App" 1.0. The
 * tables are built when the library loads; the models are derived from
 * them on first use (translated then, once) and cached. The first use may
 * come from any thread (a step plug-in reads its media data on its own
 * thread), so each cache is built exactly once under the language's own
 * guarantee for function-local statics.
 *
 * Lookups that can miss take a default; callers pass the count values
 * (_CeMtNbr, _CeMdtNbr) as that default to recognise a tag without a row.
 */
class SEQUENCERLIB_EXPORT DMediaConstants : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "auto")
    Q_CLASSINFO("QML.Singleton", "true")

public:
    enum EnMediaType {
        CeMtEmpty = 0,
        CeMtText = 1,
        CeMtImage = 2,
        CeMtVideo = 3, //!< no row in the types model, hence no tag
        CeMtPdfDoc = 4, //!< no row in the types model: a PDF page is imported as a picture
        _CeMtNbr = 5
    };
    Q_ENUM(EnMediaType)

    enum EnMediaDisplayTemplate {
        CeMdtNone = 0,
        CeMdtFull = 1,
        CeMdtTwoColumns = 2,
        CeMdtTwoRows = 3,
        CeMdtOneColumnLeft = 4,
        CeMdtOneColumnRight = 5,
        CeMdtOneRowOnTop = 6,
        CeMdtOneRowOnBottom = 7,
        _CeMdtNbr = 8
    };
    Q_ENUM(EnMediaDisplayTemplate)

    //! The panel slots of a step's media layout.
    enum EnPanelDestination {
        CePdFirstPanel = 0,
        CePdSecondPanel = 1,
        CePdThirdPanel = 2,
        _CePdLastTemplatePanel = 2, //!< the last slot that a template fills
        CePdActionPanel = 3,
        CePdInstructionsPanel = 4,
        _CePdNbr = 5
    };
    Q_ENUM(EnPanelDestination)

    //! One bit per role; the third step role is 4, and the bits 8 and 128 carry no role.
    enum EnPanelRole {
        CePrUndefined = 0,
        CePrStep1 = 1,
        CePrStep2 = 2,
        CePrStep3 = 4,
        CePrAction = 16,
        CePrInstructions = 32,
        CePrTarget = 64,
        CePrStepMask = 15,
        CePrOptionMask = 240
    };
    Q_ENUM(EnPanelRole)
    Q_DECLARE_FLAGS(PanelRoles, EnPanelRole)
    Q_FLAG(PanelRoles)

    // Numbers. Positions and sizes are hundredths of the media zone.
    D_MEDIA_CONSTANT_(int, C_sepUnavailable, -1000)
    D_MEDIA_CONSTANT_(int, C_sepMinValue, 10)
    D_MEDIA_CONSTANT_(int, C_sepMaxValue, 90)
    D_MEDIA_CONSTANT_(int, C_sepStepValue, 5)
    D_MEDIA_CONSTANT_(int, C_posMinValue, 0)
    D_MEDIA_CONSTANT_(int, C_posMaxValue, 100)
    D_MEDIA_CONSTANT_(double, C_propFactor, 100.0)
    D_MEDIA_CONSTANT_(int, C_minTextSize, 16)
    D_MEDIA_CONSTANT_(int, C_maxTextSize, 128)
    D_MEDIA_CONSTANT_(int, C_stepTextSize, 8)
    D_MEDIA_CONSTANT_(int, C_defTextSize, 64)
    D_MEDIA_CONSTANT_(int, C_legacyTextSizeMinValue, 20)
    D_MEDIA_CONSTANT_(int, C_legacyTextSizeMaxValue, 100)
    D_MEDIA_CONSTANT_(int, C_legacyTextSizeStep, 10)
    D_MEDIA_CONSTANT_(int, C_legacyTextSizeRuntimeCap, 96)
    D_MEDIA_CONSTANT_(int, C_defaultMediaZoneHeightPx, 900)
    D_MEDIA_CONSTANT_(int, C_defInstrSepVPos, 85)

    // Keys of the model rows.
    D_MEDIA_CONSTANT_(QString, C_ModelKeyFilter, QStringLiteral("fileFilter"))
    D_MEDIA_CONSTANT_(QString, C_ModelKeyIcon, QStringLiteral("icon"))
    D_MEDIA_CONSTANT_(QString, C_ModelKeyMedia, QStringLiteral("media"))
    D_MEDIA_CONSTANT_(QString, C_ModelKeyReadOnly, QStringLiteral("readonly"))
    D_MEDIA_CONSTANT_(QString, C_ModelKeyTag, QStringLiteral("tag"))
    D_MEDIA_CONSTANT_(QString, C_ModelKeyText, QStringLiteral("text"))
    D_MEDIA_CONSTANT_(QString, C_ModelKeyValue, QStringLiteral("value"))

    // Field names of a media object.
    D_MEDIA_CONSTANT_(QString, C_MediaTypeFieldName, QStringLiteral("type"))
    D_MEDIA_CONSTANT_(QString, C_MediaTextFieldName, QStringLiteral("text"))
    D_MEDIA_CONSTANT_(QString, C_MediaSizeFieldName, QStringLiteral("textSize"))
    D_MEDIA_CONSTANT_(QString, C_MediaDarkFieldName, QStringLiteral("darkMode"))
    D_MEDIA_CONSTANT_(QString, C_MediaSrceFieldName, QStringLiteral("source"))
    D_MEDIA_CONSTANT_(QString, C_MediaSgmtFieldName, QStringLiteral("segment"))
    D_MEDIA_CONSTANT_(QString, C_MediaLoopFieldName, QStringLiteral("repeat"))
    D_MEDIA_CONSTANT_(QString, C_MediaRolesFieldName, QStringLiteral("roles"))
    D_MEDIA_CONSTANT_(QString, C_MediaIsExternalFieldName, QStringLiteral("isExternal"))

    // Type tags.
    D_MEDIA_CONSTANT_(QString, C_MediaTypeText, QStringLiteral("text"))
    D_MEDIA_CONSTANT_(QString, C_MediaTypeImage, QStringLiteral("image"))
    D_MEDIA_CONSTANT_(QString, C_MediaTypeVideo, QStringLiteral("video"))
    D_MEDIA_CONSTANT_(QString, C_MediaTypeUpdate, QStringLiteral("update"))
    D_MEDIA_CONSTANT_(QString, C_MediaTypePdfDoc, QStringLiteral("pdf"))
    D_MEDIA_CONSTANT_(QString, C_MediaTypeRichDoc, QStringLiteral("rich"))

    // Role tags.
    D_MEDIA_CONSTANT_(QString, C_MediaRoleFirst, QStringLiteral("1"))
    D_MEDIA_CONSTANT_(QString, C_MediaRoleSecond, QStringLiteral("2"))
    D_MEDIA_CONSTANT_(QString, C_MediaRoleThird, QStringLiteral("3"))
    D_MEDIA_CONSTANT_(QString, C_PanelRoleFirst, QStringLiteral("1"))
    D_MEDIA_CONSTANT_(QString, C_PanelRoleSecond, QStringLiteral("2"))
    D_MEDIA_CONSTANT_(QString, C_PanelRoleThird, QStringLiteral("3"))
    D_MEDIA_CONSTANT_(QString, C_PanelRoleAction, QStringLiteral("A"))
    D_MEDIA_CONSTANT_(QString, C_PanelRoleInstru, QStringLiteral("I"))
    D_MEDIA_CONSTANT_(QString, C_PanelRoleTarget, QStringLiteral("T"))

public:
    // Class-wide tables, complete before any caller runs and never changed.
    // Maps iterate in ascending key order: the roles of c_roleTags in the
    // order "1", "2", "3", "A", "I", "T".
    static const QMap<QString, EnPanelRole> c_roleTags;
    static const QMap<EnMediaDisplayTemplate, int> c_nbPanelsByTemplate;
    static const QList<QVariantMap> c_mediaTemplatesModel;
    static const QList<QVariantMap> c_mediaTypesModel;
    static const QList<QVariantMap> c_panelRolesModel;
    static const QVariantMap c_defaultMedia;
    static const QVariantMap c_defaultFullEmptyPanel;
    static const QVariantMap c_defaultActionsPanel;
    static const QVariantMap c_defaultInstructionsPanel;
    static const QString c_pdfExtension;

    explicit DMediaConstants(QObject *parent = nullptr);
    ~DMediaConstants() override;

    // Roles.
    static bool isValidRoleId(int id);
    static EnPanelRole stringToRole(const QString &tag);
    static QString roleToString(EnPanelRole role);
    static PanelRoles stringToRoles(const QString &tags);
    static QString rolesToString(PanelRoles roles);
    static QList<EnPanelRole> rolesToList(PanelRoles roles);

    // Templates, panels and limits.
    static int getNbrOfPanelsOfTemplate(EnMediaDisplayTemplate displayTemplate);
    //! -1000 (no separator) unchanged; any other value clamped to 10 … 90.
    static int limitSeparatorValue(int value);
    //! Clamped to 0 … 90, so that a panel keeps at least the smallest size inside the zone.
    static int limitPanelPosValue(int value);
    //! Clamped to 10 … 100.
    static int limitPanelDimValue(int value);
    static QVariantMap getDefaultPanelOfRoles(PanelRoles roles);
    static QVariantMap getDefaultPanelOfRole(EnPanelRole role);
    static QVariantMap getDefaultPanelOfRole(const QString &tag);

    //! The tag of the first types-model row whose file filter holds "*.<suffix in lower case>".
    static QString getTypeTagFromFileInfo(const QFileInfo &file, const QString &defaultTag);

    // Models, their lookups and media fields, in the order QML sees them.
    Q_INVOKABLE static QVariantList getMediaTemplatesModel();
    Q_INVOKABLE static int getIndexOfModelTemplate(EnMediaDisplayTemplate templateId);
    Q_INVOKABLE static EnMediaDisplayTemplate getTemplateOfModelIndex(int index);
    Q_INVOKABLE static QVariantList getMediaTypesModel();
    Q_INVOKABLE static int getIndexOfModelType(EnMediaType typeId);
    Q_INVOKABLE static QStringList getFilterOfModelType(EnMediaType typeId);
    Q_INVOKABLE static EnMediaType getTypeOfModelIndex(int index);
    Q_INVOKABLE static QStringList getPdfFileFilter();
    Q_INVOKABLE static QVariantList getPanelRolesModel();
    Q_INVOKABLE static int getIndexOfModelRole(EnPanelRole roleId);
    Q_INVOKABLE static EnPanelRole getRoleOfModelIndex(int index);
    //! The value of \a fieldName in c_defaultMedia; invalid for a field it does not hold.
    Q_INVOKABLE static QVariant getMediaFieldDefaultValue(const QString &fieldName);
    Q_INVOKABLE static QVariant getMediaObjectFieldValue(const QVariantMap &mediaObject, const QString &fieldName);

    // Tag conversions.
    static EnMediaType getTypeFromTag(const QString &tag, EnMediaType defaultType);
    static QString getTagFromType(EnMediaType type, const QString &defaultTag);
    static EnMediaDisplayTemplate getTemplateFromTag(const QString &tag, EnMediaDisplayTemplate defaultTemplate);
    static QString getTagFromTemplate(EnMediaDisplayTemplate displayTemplate, const QString &defaultTag);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DMediaConstants::PanelRoles)
