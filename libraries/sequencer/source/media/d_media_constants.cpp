/*
 * Holds the constant tables behind step media (types, display templates, panel roles, default
 * panels and media fields) and the static lookups on them. The tables are filled at static
 * initialisation in their order of definition, so a table that reads another must come after it.
 * Model lookups go through three caches made at first use, which add translated texts to the type
 * and template rows and record the position of each value. A lookup by tag or file name builds its
 * cache too, so translators must be installed before the first such call. Unknown input yields a
 * fallback value.
 */
#include <sequencer/media/d_media_constants.h>

#include <QtGlobal>

namespace {

// Must stay in lower case: getTypeTagFromFileInfo() lower-cases a file's extension and then looks
// for an exact match. Must also stay above c_mediaTypesModel, which reads it during static
// initialisation.
const QStringList c_imageExtensions { QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg") };

// Turns "png" into "*.png" and keeps the order. getTypeTagFromFileInfo() builds its search pattern
// in the same form, so both must change together.
QStringList patternsOf(const QStringList &extensions)
{
    QStringList patterns;
    for (const QString &extension : extensions)
        patterns.append(QStringLiteral("*.") + extension);
    return patterns;
}

// Position and size are on a scale where 100 is the whole display area, as the full panel (0, 0,
// 100, 100) shows. No role is set here; the getDefaultPanel functions add it to their own copy.
QVariantMap panel(int x, int y, int width, int height, int opacity, bool floating)
{
    return QVariantMap { { QStringLiteral("type"), QString() },   { QStringLiteral("x"), x },
                         { QStringLiteral("y"), y },              { QStringLiteral("width"), width },
                         { QStringLiteral("height"), height },    { QStringLiteral("opacity"), opacity },
                         { QStringLiteral("floating"), floating } };
}

/*
 * A table model as QML gets it: its rows, and the row of each enumeration
 * value and of each tag.
 */
struct ModelCache
{
    // Positions in this list are the indexes QML works with. Both maps store them, so rows may
    // only be appended, not moved or removed.
    QVariantList rows;
    // Keyed by enumeration value; a value whose row was left out has no entry.
    QMap<int, int> indexes;
    // Stays empty in rolesCache(), since role tags are looked up in c_roleTags.
    QMap<QString, int> tags;

    // Expects the tag to be in the row already. If a value or a tag comes twice, both rows stay in
    // the list and the maps point to the later one.
    void add(const QVariantMap &row, int value)
    {
        // Read before the append, so it is the position the new row is about to get.
        const int index = rows.size();
        rows.append(row);
        indexes.insert(value, index);
        tags.insert(row.value(DMediaConstants::C_ModelKeyTag).toString(), index);
    }

    //! The first value, in ascending order, whose row is \a index; -1 when none.
    int valueOfRow(int index) const
    {
        // The map is keyed by value, so finding a row takes a scan. An index outside the list
        // matches no entry and ends in -1.
        for (auto it = indexes.cbegin(); it != indexes.cend(); ++it) {
            if (it.value() == index)
                return it.key();
        }
        return -1;
    }

    //! The row's "value" for the row of \a tag when it lies in 0 … \a maximum; -1 otherwise.
    int valueOfTag(const QString &tag, int maximum) const
    {
        // The value is read from the row itself, not from the value map: "twoRows" leads to its
        // row, and the row gives int(CeMdtTwoRows).
        const auto row = tags.constFind(tag);
        if (row == tags.cend())
            return -1;
        // toInt() gives 0 for a missing or unconvertible value, which could pass for a real
        // enumeration value; the flag tells the two apart.
        bool ok = false;
        const int value = rows.at(row.value()).toMap().value(DMediaConstants::C_ModelKeyValue).toInt(&ok);
        return ok && value >= 0 && value <= maximum ? value : -1;
    }

    // An unknown value gives an empty map, so callers can chain value() on the result and get an
    // invalid variant.
    QVariantMap rowOfValue(int value) const
    {
        const auto row = indexes.constFind(value);
        return row == indexes.cend() ? QVariantMap() : rows.at(row.value()).toMap();
    }
};

// The texts of a model are translated when the model is built, which is
// the first use: they keep the language active then.
QString typeText(int value)
{
    // Each //% line carries the source text for the translation tools and must stay right above
    // its qtTrId() call. When no translation is found, qtTrId() returns the id itself, such as
    // DMediaConstants_Text.
    switch (value) {
    case DMediaConstants::CeMtText:
        //% "Text"
        return qtTrId("DMediaConstants_Text");
    case DMediaConstants::CeMtImage:
        //% "Image"
        return qtTrId("DMediaConstants_Image");
    case DMediaConstants::CeMtVideo:
        //% "Video"
        return qtTrId("DMediaConstants_Video");
    case DMediaConstants::CeMtPdfDoc:
        //% "PDF"
        return qtTrId("DMediaConstants_PDF");
    case DMediaConstants::_CeMtNbr:
        return QStringLiteral("?");
    // CeMtEmpty has no case of its own, so its row shows "-".
    default:
        return QStringLiteral("-");
    }
}

// Each row of c_mediaTemplatesModel has a case here. A template added there without one would
// reach QML with an empty text.
QString templateText(int value)
{
    switch (value) {
    case DMediaConstants::CeMdtNone:
        //% "None"
        return qtTrId("DMediaConstants_None");
    case DMediaConstants::CeMdtFull:
        //% "One panel only"
        return qtTrId("DMediaConstants_Only_one_panel");
    case DMediaConstants::CeMdtTwoColumns:
        //% "Two columns"
        return qtTrId("DMediaConstants_Two_columns");
    case DMediaConstants::CeMdtTwoRows:
        //% "Two rows"
        return qtTrId("DMediaConstants_Two_rows");
    case DMediaConstants::CeMdtOneColumnLeft:
        //% "One column on the left"
        return qtTrId("DMediaConstants_One_column_to_the_left");
    case DMediaConstants::CeMdtOneColumnRight:
        //% "One column on the right"
        return qtTrId("DMediaConstants_One_column_to_the_right");
    case DMediaConstants::CeMdtOneRowOnTop:
        //% "One row at the top"
        return qtTrId("DMediaConstants_One_row_at_the_top");
    case DMediaConstants::CeMdtOneRowOnBottom:
        //% "One row at the bottom"
        return qtTrId("DMediaConstants_One_row_at_the_bottom");
    default:
        return QString();
    }
}

// Function-local statics: built once, also when two threads ask first at the same time.
const ModelCache &typesCache()
{
    static const ModelCache cache = [] {
        ModelCache built;
        for (const QVariantMap &row : DMediaConstants::c_mediaTypesModel) {
            bool ok = false;
            const int value = row.value(DMediaConstants::C_ModelKeyValue).toInt(&ok);
            // A skipped row takes no position: indexes count the rows kept here, not those of
            // c_mediaTypesModel. The upper limit lets _CeMtNbr through, and it is the false media
            // flag that drops that row.
            if (!ok || value < 0 || value > DMediaConstants::_CeMtNbr
                || !row.value(DMediaConstants::C_ModelKeyMedia).toBool())
                continue;
            // The text goes into a copy, because the constant model is const and holds no
            // translated text.
            QVariantMap shown = row;
            shown.insert(DMediaConstants::C_ModelKeyText, typeText(value));
            built.add(shown, value);
        }
        return built;
    }();
    return cache;
}

const ModelCache &templatesCache()
{
    static const ModelCache cache = [] {
        ModelCache built;
        for (const QVariantMap &row : DMediaConstants::c_mediaTemplatesModel) {
            bool ok = false;
            const int value = row.value(DMediaConstants::C_ModelKeyValue).toInt(&ok);
            // Template rows have no media flag, so only a value that does not convert or is out of
            // range drops a row.
            if (!ok || value < 0 || value > DMediaConstants::_CeMdtNbr)
                continue;
            QVariantMap shown = row;
            shown.insert(DMediaConstants::C_ModelKeyText, templateText(value));
            built.add(shown, value);
        }
        return built;
    }();
    return cache;
}

// The roles model keeps its rows as they are and indexes only the single roles.
const ModelCache &rolesCache()
{
    static const ModelCache cache = [] {
        ModelCache built;
        for (const QVariantMap &row : DMediaConstants::c_panelRolesModel) {
            const int index = built.rows.size();
            built.rows.append(row);
            const int value = row.value(DMediaConstants::C_ModelKeyValue).toInt();
            // A row whose id is not a single known role would still be listed, but could not be
            // found by its value.
            if (DMediaConstants::isValidRoleId(value))
                built.indexes.insert(value, index);
        }
        return built;
    }();
    return cache;
}

} // namespace

// The one link between roles and tags, read in both directions. QMap sorts by tag, and this sets
// the order in which rolesToString() and rolesToList() give the roles. Must stay above
// c_panelRolesModel, whose rows call key() on it during static initialisation.
const QMap<QString, DMediaConstants::EnPanelRole> DMediaConstants::c_roleTags {
    { C_PanelRoleFirst, CePrStep1 },  { C_PanelRoleSecond, CePrStep2 },       { C_PanelRoleThird, CePrStep3 },
    { C_PanelRoleAction, CePrAction }, { C_PanelRoleInstru, CePrInstructions }, { C_PanelRoleTarget, CePrTarget },
};

// The number of template slots in use, counted from slot 0. DMediaData shows a template panel only
// when its slot is below this number. _CeMdtNbr has -1, the same answer as for a template missing
// from the map.
const QMap<DMediaConstants::EnMediaDisplayTemplate, int> DMediaConstants::c_nbPanelsByTemplate {
    { CeMdtNone, 0 },         { CeMdtFull, 1 },           { CeMdtTwoColumns, 2 },
    { CeMdtTwoRows, 2 },      { CeMdtOneColumnLeft, 3 },  { CeMdtOneColumnRight, 3 },
    { CeMdtOneRowOnTop, 3 },  { CeMdtOneRowOnBottom, 3 }, { _CeMdtNbr, -1 },
};

// In the order of the template grid in QML.
const QList<QVariantMap> DMediaConstants::c_mediaTemplatesModel = [] {
    // Each entry holds value, tag and icon. The row order decides the index: with all rows kept,
    // CeMdtOneRowOnBottom is at 3. DMediaData writes these tags to JSON, so after renaming one,
    // stored data that uses it loads as CeMdtNone.
    const QList<QPair<EnMediaDisplayTemplate, QPair<QString, QString>>> rows {
        { CeMdtNone, { QStringLiteral("none"), QStringLiteral("icon-cancel") } },
        { CeMdtFull, { QStringLiteral("full"), QStringLiteral("icon-frame-template-fll") } },
        { CeMdtOneColumnLeft, { QStringLiteral("oneColumnLeft"), QStringLiteral("icon-frame-template-css") } },
        { CeMdtOneRowOnBottom, { QStringLiteral("oneRowOnBottom"), QStringLiteral("icon-frame-template-ssr") } },
        { CeMdtOneColumnRight, { QStringLiteral("oneColumnRight"), QStringLiteral("icon-frame-template-ssc") } },
        { CeMdtOneRowOnTop, { QStringLiteral("oneRowOnTop"), QStringLiteral("icon-frame-template-rss") } },
        { CeMdtTwoColumns, { QStringLiteral("twoColumns"), QStringLiteral("icon-frame-template-sbs") } },
        { CeMdtTwoRows, { QStringLiteral("twoRows"), QStringLiteral("icon-frame-template-sos") } },
    };
    QList<QVariantMap> model;
    for (const auto &row : rows) {
        model.append(QVariantMap { { C_ModelKeyValue, int(row.first) },
                                   { C_ModelKeyTag, row.second.first },
                                   { C_ModelKeyIcon, row.second.second } });
    }
    return model;
}();

// The last row only counts types: it is not offered ("media" false).
const QList<QVariantMap> DMediaConstants::c_mediaTypesModel {
    { { C_ModelKeyValue, int(CeMtEmpty) },
      { C_ModelKeyTag, QString() },
      { C_ModelKeyIcon, QStringLiteral("icon-doc-remove") },
      { C_ModelKeyMedia, true },
      { C_ModelKeyFilter, QStringList() } },
    { { C_ModelKeyValue, int(CeMtText) },
      { C_ModelKeyTag, C_MediaTypeText },
      { C_ModelKeyIcon, QStringLiteral("icon-commenting") },
      { C_ModelKeyMedia, true },
      { C_ModelKeyFilter, QStringList() } },
    { { C_ModelKeyValue, int(CeMtImage) },
      { C_ModelKeyTag, C_MediaTypeImage },
      { C_ModelKeyIcon, QStringLiteral("icon-file-image") },
      { C_ModelKeyMedia, true },
      { C_ModelKeyFilter, patternsOf(c_imageExtensions) } },
    { { C_ModelKeyValue, int(_CeMtNbr) },
      { C_ModelKeyTag, QStringLiteral("?????") },
      { C_ModelKeyIcon, QString() },
      { C_ModelKeyMedia, false },
      { C_ModelKeyFilter, QStringList() } },
};

const QList<QVariantMap> DMediaConstants::c_panelRolesModel = [] {
    const QList<QPair<EnPanelRole, QString>> rows {
        { CePrStep1, QStringLiteral("icon-check-empty") },  { CePrStep2, QStringLiteral("icon-check-empty") },
        { CePrStep3, QStringLiteral("icon-check-empty") },  { CePrAction, QStringLiteral("icon-font") },
        { CePrInstructions, QStringLiteral("icon-commenting") }, { CePrTarget, QStringLiteral("icon-target") },
    };
    QList<QVariantMap> model;
    for (const auto &row : rows) {
        // The tag comes from c_roleTags, so it is spelled in one place only. A role is read-only
        // when it shares a bit with CePrStepMask.
        model.append(QVariantMap { { C_ModelKeyValue, int(row.first) },
                                   { C_ModelKeyTag, c_roleTags.key(row.first) },
                                   { C_ModelKeyIcon, row.second },
                                   { C_ModelKeyReadOnly, (row.first & CePrStepMask) != 0 } });
    }
    return model;
}();

// Supplies the fields that a media object leaves out, see getMediaObjectFieldValue(). A field not
// listed here has no default and reads as an invalid variant.
const QVariantMap DMediaConstants::c_defaultMedia {
    { C_MediaTypeFieldName, int(CeMtEmpty) },  { C_MediaTextFieldName, QString() },
    { C_MediaSizeFieldName, C_defTextSize },   { C_MediaDarkFieldName, false },
    { C_MediaSrceFieldName, QString() },       { C_MediaSgmtFieldName, QString() },
    { C_MediaLoopFieldName, false },           { C_MediaIsExternalFieldName, false },
};

const QVariantMap DMediaConstants::c_defaultFullEmptyPanel = panel(0, 0, 100, 100, 100, false);
// Sits in the bottom right corner: 90 + 10 reaches 100 in both directions.
const QVariantMap DMediaConstants::c_defaultActionsPanel = panel(90, 90, 10, 10, 80, true);
const QVariantMap DMediaConstants::c_defaultInstructionsPanel = [] {
    // Runs from 1 to 99 across and from 90 to 100 down, so it overlaps the default actions panel
    // between 90 and 99.
    QVariantMap instructions = panel(1, 90, 98, 10, 80, true);
    instructions.insert(QStringLiteral("size"), 26);
    instructions.insert(QStringLiteral("dark"), false);
    return instructions;
}();

const QString DMediaConstants::c_pdfExtension = QStringLiteral("pdf");

DMediaConstants::DMediaConstants(QObject *parent)
    : QObject(parent)
{
}

DMediaConstants::~DMediaConstants() = default;

// Accepts exactly one role: a combination of flags falls through to false, as does CePrUndefined.
bool DMediaConstants::isValidRoleId(int id)
{
    switch (id) {
    case CePrStep1:
    case CePrStep2:
    case CePrStep3:
    case CePrAction:
    case CePrInstructions:
    case CePrTarget:
        return true;
    default:
        return false;
    }
}

DMediaConstants::EnPanelRole DMediaConstants::stringToRole(const QString &tag)
{
    return c_roleTags.value(tag, CePrUndefined);
}

// Scans for the exact value, so a combination of roles gives a null string; rolesToString() is the
// one for combinations.
QString DMediaConstants::roleToString(EnPanelRole role)
{
    for (auto it = c_roleTags.cbegin(); it != c_roleTags.cend(); ++it) {
        if (it.value() == role)
            return it.key();
    }
    return QString();
}

// Looks up one character at a time, so only one-character tags can be found. Order and repeats
// make no difference, since the flags are ORed together; a character that is no tag contributes
// CePrUndefined.
DMediaConstants::PanelRoles DMediaConstants::stringToRoles(const QString &tags)
{
    PanelRoles roles;
    for (const QChar tag : tags)
        roles |= stringToRole(QString(tag));
    return roles;
}

QString DMediaConstants::rolesToString(PanelRoles roles)
{
    // Tags come out in the sort order of c_roleTags, so a string of known tags sent through
    // stringToRoles() and back returns sorted and without repeats.
    QString tags;
    for (auto it = c_roleTags.cbegin(); it != c_roleTags.cend(); ++it) {
        // One shared bit is enough for a match, so two roles must not have bits in common.
        if (roles & it.value())
            tags += it.key();
    }
    return tags;
}

// Gives the same order as rolesToString(). Bits that belong to no role in c_roleTags are left out.
QList<DMediaConstants::EnPanelRole> DMediaConstants::rolesToList(PanelRoles roles)
{
    QList<EnPanelRole> list;
    for (auto it = c_roleTags.cbegin(); it != c_roleTags.cend(); ++it) {
        if (roles & it.value())
            list.append(it.value());
    }
    return list;
}

// The fallback of -1 lies below each slot number, so a test such as slot < count rejects them all
// for an unknown template.
int DMediaConstants::getNbrOfPanelsOfTemplate(EnMediaDisplayTemplate displayTemplate)
{
    return c_nbPanelsByTemplate.value(displayTemplate, -1);
}

// C_sepUnavailable stands for "no separator" and must pass unchanged; clamping could turn it into
// a real position.
int DMediaConstants::limitSeparatorValue(int value)
{
    return value == C_sepUnavailable ? value : qBound(C_sepMinValue, value, C_sepMaxValue);
}

// The upper bound is that of the separators, not C_posMaxValue, so a panel starts no further along
// than a separator may stand.
int DMediaConstants::limitPanelPosValue(int value)
{
    return qBound(C_posMinValue, value, C_sepMaxValue);
}

// The lower bound is the separator minimum, so a panel gets no smaller than the strip before a
// separator at its lowest position.
int DMediaConstants::limitPanelDimValue(int value)
{
    return qBound(C_sepMinValue, value, C_posMaxValue);
}

// The action role outranks the instructions role when both are set. CePrStep2 with
// CePrInstructions gives the strip at 1, 90 with width 98; step or target roles alone give the
// full area.
QVariantMap DMediaConstants::getDefaultPanelOfRoles(PanelRoles roles)
{
    // A copy, so the insert below leaves the shared default as it is.
    QVariantMap panelMap = roles.testFlag(CePrAction) ? c_defaultActionsPanel
        : roles.testFlag(CePrInstructions)            ? c_defaultInstructionsPanel
                                                      : c_defaultFullEmptyPanel;
    panelMap.insert(C_MediaRolesFieldName, rolesToString(roles));
    return panelMap;
}

QVariantMap DMediaConstants::getDefaultPanelOfRole(EnPanelRole role)
{
    // Stays empty for an unknown role, and the result then holds the two role entries but no
    // position or size.
    QVariantMap panelMap;
    switch (role) {
    case CePrStep1:
    case CePrStep2:
    case CePrStep3:
    case CePrTarget:
        panelMap = c_defaultFullEmptyPanel;
        break;
    case CePrAction:
        panelMap = c_defaultActionsPanel;
        break;
    case CePrInstructions:
        panelMap = c_defaultInstructionsPanel;
        break;
    default:
        break;
    }
    const QString tag = roleToString(role);
    panelMap.insert(QStringLiteral("role"), tag);
    panelMap.insert(C_MediaRolesFieldName, tag);
    return panelMap;
}

QVariantMap DMediaConstants::getDefaultPanelOfRole(const QString &tag)
{
    return getDefaultPanelOfRole(stringToRole(tag));
}

QVariant DMediaConstants::getMediaFieldDefaultValue(const QString &fieldName)
{
    return c_defaultMedia.value(fieldName);
}

// Only an absent key falls back to the default. A field that is present is returned as it is, even
// when it holds a null value.
QVariant DMediaConstants::getMediaObjectFieldValue(const QVariantMap &mediaObject, const QString &fieldName)
{
    const auto field = mediaObject.constFind(fieldName);
    return field != mediaObject.cend() ? field.value() : getMediaFieldDefaultValue(fieldName);
}

QStringList DMediaConstants::getPdfFileFilter()
{
    return patternsOf({ c_pdfExtension });
}

// Judges by the name alone, so the file need not exist. "photo.JPG" becomes "*.jpg", which is in
// the image filter, and the result is C_MediaTypeImage.
QString DMediaConstants::getTypeTagFromFileInfo(const QFileInfo &file, const QString &defaultTag)
{
    const QString fileName = file.fileName();
    // The last dot counts: "scan.v2.png" is looked up as "*.png". A name ending in a dot gives
    // "*.", which is in no filter.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return defaultTag;
    const QString pattern = QStringLiteral("*.") + fileName.mid(dot + 1).toLower();
    for (const QVariant &row : typesCache().rows) {
        const QVariantMap rowMap = row.toMap();
        const QStringList filter = rowMap.value(C_ModelKeyFilter).toStringList();
        if (!filter.isEmpty() && filter.contains(pattern))
            return rowMap.value(C_ModelKeyTag).toString();
    }
    return defaultTag;
}

QVariantList DMediaConstants::getMediaTemplatesModel()
{
    return templatesCache().rows;
}

// A template without a row gives 0, which is also the index of the first row, so the caller cannot
// tell the two apart.
int DMediaConstants::getIndexOfModelTemplate(EnMediaDisplayTemplate templateId)
{
    return templatesCache().indexes.value(templateId, 0);
}

// The reverse of getIndexOfModelTemplate(). A negative index, or one past the end, gives
// CeMdtNone.
DMediaConstants::EnMediaDisplayTemplate DMediaConstants::getTemplateOfModelIndex(int index)
{
    const int value = templatesCache().valueOfRow(index);
    return value < 0 ? CeMdtNone : EnMediaDisplayTemplate(value);
}

QVariantList DMediaConstants::getMediaTypesModel()
{
    return typesCache().rows;
}

int DMediaConstants::getIndexOfModelType(EnMediaType typeId)
{
    return typesCache().indexes.value(typeId, 0);
}

// The list is empty both for a type that has no patterns and for a type that has no row.
QStringList DMediaConstants::getFilterOfModelType(EnMediaType typeId)
{
    return typesCache().rowOfValue(typeId).value(C_ModelKeyFilter).toStringList();
}

DMediaConstants::EnMediaType DMediaConstants::getTypeOfModelIndex(int index)
{
    const int value = typesCache().valueOfRow(index);
    return value < 0 ? CeMtEmpty : EnMediaType(value);
}

QVariantList DMediaConstants::getPanelRolesModel()
{
    return rolesCache().rows;
}

// Expects a single role; a combination is not indexed and gives 0, like the first row.
int DMediaConstants::getIndexOfModelRole(EnPanelRole roleId)
{
    return rolesCache().indexes.value(roleId, 0);
}

DMediaConstants::EnPanelRole DMediaConstants::getRoleOfModelIndex(int index)
{
    const int value = rolesCache().valueOfRow(index);
    return value < 0 ? CePrUndefined : EnPanelRole(value);
}

// The cache leaves out the counting row, so its tag gives defaultType, like an unknown one.
DMediaConstants::EnMediaType DMediaConstants::getTypeFromTag(const QString &tag, EnMediaType defaultType)
{
    const int value = typesCache().valueOfTag(tag, _CeMtNbr);
    return value < 0 ? defaultType : EnMediaType(value);
}

QString DMediaConstants::getTagFromType(EnMediaType type, const QString &defaultTag)
{
    const ModelCache &cache = typesCache();
    // defaultTag is for types without a row. A type that has one returns the tag of that row,
    // whatever it holds.
    return cache.indexes.contains(type) ? cache.rowOfValue(type).value(C_ModelKeyTag).toString() : defaultTag;
}

// Tags are matched exactly, case included, because they are map keys.
DMediaConstants::EnMediaDisplayTemplate DMediaConstants::getTemplateFromTag(
    const QString &tag, EnMediaDisplayTemplate defaultTemplate)
{
    const int value = templatesCache().valueOfTag(tag, _CeMdtNbr);
    return value < 0 ? defaultTemplate : EnMediaDisplayTemplate(value);
}

QString DMediaConstants::getTagFromTemplate(EnMediaDisplayTemplate displayTemplate, const QString &defaultTag)
{
    const ModelCache &cache = templatesCache();
    return cache.indexes.contains(displayTemplate) ? cache.rowOfValue(displayTemplate).value(C_ModelKeyTag).toString()
                                                   : defaultTag;
}
