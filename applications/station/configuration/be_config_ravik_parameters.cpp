/*
 * Manages a workstation mode, a torque factor and a table of named exception columns, each an
 * array of texts, and loads and saves them as two JSON files. Until loadConfig() activates the
 * object, paths read empty and saving, editing and copying do nothing. The JSON object is the
 * master copy; the column and value lists are rebuilt from it after each edit, and the selection
 * is then realigned. A separate part copies picture files into or out of the media folder and
 * reports by signal.
 */
#include <station/configuration/be_config_ravik_parameters.h>

#include <configuration/d_be_configuration.h>
#include <utilities/io/d_utilities_files.h>
#include <utilities/io/d_configuration_file.h>
#include <utilities/json/json_tools.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/models/q_object_list_model.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QQmlEngine>

#include <cmath>
#include <limits>
#include <mutex>

namespace {

const QString c_modeKey = QStringLiteral("workstation_mode");
// Names starting with "#" hold the pattern for the setting of the same name; saveConfig() writes
// each pattern next to its value.
const QString c_modePatternKey = QStringLiteral("#WORKSTATION_MODE");
const QString c_factorKey = QStringLiteral("control_torque_factor");
const QString c_factorPatternKey = QStringLiteral("#CONTROL_TORQUE_FACTOR");
const QString c_mechanical = QStringLiteral("mechanical");
const QString c_electrical = QStringLiteral("electrical");
const QString c_modePattern = QStringLiteral("^(electrical|mechanical)$");
// Matches the whole numbers 0 to 100 without leading zeros: "7", "42" and "100" match, "07" and
// "101" do not.
const QString c_factorPattern = QStringLiteral("^(100|[1-9]?[0-9])$");

/*!
 * The translation of \a id with "@1", "@2" … replaced by \a arguments in
 * one pass, so that an argument holding "@2" (a file name) stays as it is.
 */
QString userText(const char *id, const QStringList &arguments = QStringList())
{
    const QString text = qtTrId(id);
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar character = text.at(i);
        // A "@" at the end of the text or before a non-digit is ordinary text and is copied.
        if (character == QLatin1Char('@') && i + 1 < text.size() && text.at(i + 1).isDigit()) {
            // "@1" gives position 0. "@0" gives -1 and, like a number without an argument, stays
            // in the text. One digit is read, so "@12" is the first argument followed by "2".
            const int position = text.at(i + 1).digitValue() - 1;
            if (position >= 0 && position < arguments.size()) {
                result += arguments.at(position);
                // Skips the digit. Inserted text is not scanned again: "@1 of @2" with "a@2" and
                // "b" gives "a@2 of b".
                ++i;
                continue;
            }
        }
        result += character;
    }
    return result;
}

//! The last component of \a path, trailing separators ignored.
QString folderName(const QString &path)
{
    // Cleaning comes first because the file name of "/media/pics/" is empty, while that of
    // "/media/pics" is "pics".
    return QFileInfo(QDir::cleanPath(path)).fileName();
}

//! The plain files of \a folder, hidden ones left out, by name.
QFileInfoList plainFiles(const QString &folder)
{
    // Subfolders are not listed, so neither the emptying nor the copying of pictures touches them.
    return QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

//! A stored factor: a JSON number within the int range, rounded; anything else gives \a fallback.
int factorFromJson(const QJsonValue &value, int fallback)
{
    if (!value.isDouble())
        return fallback;
    const double number = value.toDouble();
    // The range is tested before the conversion, because converting a number that does not fit an
    // int has no defined result.
    if (!std::isfinite(number) || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return fallback;
    // Halves round away from zero: 49.5 gives 50.
    return static_cast<int>(std::lround(number));
}

} // namespace

const QString BeConfigRavikParameters::c_configRavikFileName = QStringLiteral("config_ravik.json");
const QString BeConfigRavikParameters::c_exceptionsFileName = QStringLiteral("exceptions.json");
const QString BeConfigRavikParameters::c_detailsImagesFolderName = QStringLiteral("disjoncteurs");

BeConfigRavikParameters::BeConfigRavikParameters(QObject *parent)
    : QObject(parent)
{
    // Connected in the constructor, so it runs before handlers attached later: the values of the
    // new column are ready when the page hears of the change.
    connect(this, &BeConfigRavikParameters::selectedColumnChanged, this,
        &BeConfigRavikParameters::onSelectedColumnChanged);
}

BeConfigRavikParameters::~BeConfigRavikParameters() = default;

void BeConfigRavikParameters::registerClass()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        qmlRegisterType<BeConfigRavikParameters>(
            __qobjectsqmllist::QML_MODULE_URI, 1, 0, "BeConfigRavikParameters");
    });
}

void BeConfigRavikParameters::setIsMecanicalMode(bool mechanical)
{
    if (m_isMecanicalMode == mechanical)
        return;
    m_isMecanicalMode = mechanical;
    Q_EMIT isMecanicalModeChanged();
}

void BeConfigRavikParameters::setControlTorqueFactor(int factor)
{
    if (m_controlTorqueFactor == factor)
        return;
    m_controlTorqueFactor = factor;
    Q_EMIT controlTorqueFactorChanged();
}

// The index is stored without a range check; selectedColumnName() treats one outside the list as
// no column.
void BeConfigRavikParameters::setSelectedColumn(int index)
{
    if (m_selectedColumn == index)
        return;
    m_selectedColumn = index;
    Q_EMIT selectedColumnChanged();
}

void BeConfigRavikParameters::setSelectedValue(int index)
{
    if (m_selectedValue == index)
        return;
    m_selectedValue = index;
    Q_EMIT selectedValueChanged();
}

QString BeConfigRavikParameters::detailsImagesPath() const
{
    if (!m_active)
        return QString();
    const DBeConfiguration *configuration = DBeConfiguration::getInstance();
    const QString media = configuration ? configuration->mediaDirectoryPath() : QString();
    // Without a media directory there is no details folder: a relative
    // one would send imports and exports to the process's working folder.
    if (media.isEmpty())
        return QString();
    return QDir(QDir(media).absoluteFilePath(c_detailsImagesFolderName)).absolutePath();
}

QString BeConfigRavikParameters::configRavikFilePath() const
{
    return m_active ? configurationFilePath(c_configRavikFileName) : QString();
}

QString BeConfigRavikParameters::exceptionsFilePath() const
{
    return m_active ? configurationFilePath(c_exceptionsFileName) : QString();
}

QString BeConfigRavikParameters::configurationFilePath(const QString &fileName) const
{
    const DBeConfiguration *configuration = DBeConfiguration::getInstance();
    if (!configuration)
        return fileName;
    return QDir(QDir(configuration->configurationDirectoryPath()).absolutePath()).filePath(fileName);
}

QString BeConfigRavikParameters::getExceptionColumnName(int index) const
{
    if (!m_active || index < 0 || index >= m_exceptionsColumns.size())
        return QString();
    return m_exceptionsColumns.at(index);
}

QString BeConfigRavikParameters::getExceptionValue(int index) const
{
    if (!m_active || index < 0 || index >= m_exceptionsValues.size())
        return QString();
    return m_exceptionsValues.at(index);
}

void BeConfigRavikParameters::loadConfig(bool hasRavikCustomizations)
{
    // A false argument loads nothing, and it does not deactivate an object that is already active.
    if (!hasRavikCustomizations)
        return;
    // Must precede the loading, since the path getters return an empty text while the object is
    // inactive.
    m_active = true;
    loadConfigRavik();
    loadExceptions();
    // The path was empty before activation, so the page has to read it again.
    Q_EMIT detailsImagesPathChanged();
}

void BeConfigRavikParameters::loadConfigRavik()
{
    // Broken, the file is moved aside and its last good version used.
    const QJsonObject file = DConfigurationFile::readObject(configRavikFilePath());
    // An empty result leaves the current mode and factor in place.
    if (file.isEmpty())
        return;
    // Anything but the exact text "mechanical", a missing key included, selects the electrical
    // mode.
    setIsMecanicalMode(file.value(c_modeKey).toString() == c_mechanical);
    setControlTorqueFactor(factorFromJson(file.value(c_factorKey), DefaultControlTorqueFactor));
}

void BeConfigRavikParameters::loadExceptions()
{
    const QJsonObject file = DConfigurationFile::readObject(exceptionsFilePath());
    if (file.isEmpty())
        return;
    m_exceptions = file;
    rebuildColumns();
    // Selecting the first column rebuilds the values through the change signal. In the other case
    // the index does not change and no signal comes, so the values are rebuilt directly.
    if (!m_exceptionsColumns.isEmpty() && m_selectedColumn < 0)
        setSelectedColumn(0);
    else
        rebuildValues();
}

void BeConfigRavikParameters::saveConfig()
{
    if (!m_active)
        return;
    const QJsonObject configRavik { { c_modeKey, m_isMecanicalMode ? c_mechanical : c_electrical },
        { c_modePatternKey, c_modePattern }, { c_factorKey, m_controlTorqueFactor },
        { c_factorPatternKey, c_factorPattern } };
    // The two files are written independently: a failure on the first is logged and the second is
    // still attempted.
    if (!JsonTools::writeFile(configRavikFilePath(), configRavik))
        D_LOG(critical) << "Error writing RAVIK configuration file";
    if (!JsonTools::writeFile(exceptionsFilePath(), m_exceptions))
        D_LOG(critical) << "Error writing RAVIK exceptions file";
}

void BeConfigRavikParameters::onSelectedColumnChanged()
{
    rebuildValues();
    // The old value index belonged to the previous column and would point at an unrelated value.
    setSelectedValue(-1);
}

void BeConfigRavikParameters::rebuildColumns()
{
    // QJsonObject returns its keys sorted, so a column's index can shift when another one is
    // added, renamed or removed. Callers look the index up again after this call.
    m_exceptionsColumns = m_exceptions.keys();
    Q_EMIT exceptionsColumnsChanged();
}

void BeConfigRavikParameters::rebuildValues()
{
    const QString name = selectedColumnName();
    QStringList values;
    const QJsonValue column = name.isEmpty() ? QJsonValue() : m_exceptions.value(name);
    // A column that is not an array shows no values. Inside an array, an item that is not a text
    // becomes an empty one, which keeps rows and array positions aligned for the edit methods.
    if (column.isArray()) {
        const QJsonArray array = column.toArray();
        for (const QJsonValue &value : array)
            values.append(value.toString());
    }
    // Records which column the shown values came from, for the comparison in
    // keepValuesOfSelectedColumn().
    m_valuesColumnName = name;
    m_exceptionsValues = values;
    Q_EMIT exceptionsValuesChanged();
}

// Covers the case where the selected index stays the same but now names another column, for which
// setSelectedColumn() sends no signal. With "A" and "C" and index 1 selected, adding "B" puts it
// at index 1: the name differs from "C", so the values are rebuilt.
void BeConfigRavikParameters::keepValuesOfSelectedColumn()
{
    if (selectedColumnName() == m_valuesColumnName)
        return;
    rebuildValues();
    setSelectedValue(-1);
}

QString BeConfigRavikParameters::selectedColumnName() const
{
    if (m_selectedColumn < 0 || m_selectedColumn >= m_exceptionsColumns.size())
        return QString();
    return m_exceptionsColumns.at(m_selectedColumn);
}

void BeConfigRavikParameters::addExceptionColumn(const QString &columnName)
{
    if (!m_active)
        return;
    const QString name = columnName.trimmed();
    // Inserting an existing name would replace that column's values with an empty array.
    if (name.isEmpty() || m_exceptions.contains(name))
        return;
    m_exceptions.insert(name, QJsonArray());
    rebuildColumns();
    setSelectedColumn(m_exceptionsColumns.indexOf(name));
    keepValuesOfSelectedColumn();
}

void BeConfigRavikParameters::updateExceptionColumn(int index, const QString &newName)
{
    if (!m_active || index < 0 || index >= m_exceptionsColumns.size())
        return;
    const QString oldName = m_exceptionsColumns.at(index);
    const QString name = newName.trimmed();
    if (oldName.isEmpty() || name.isEmpty() || name == oldName || m_exceptions.contains(name))
        return;
    // The values are moved whole to the new key; the contains() test above ensures that they
    // overwrite no other column.
    const QJsonValue values = m_exceptions.take(oldName);
    m_exceptions.insert(name, values);
    // The values shown keep their column under its new name.
    if (m_valuesColumnName == oldName)
        m_valuesColumnName = name;
    rebuildColumns();
    // The selection goes to the renamed column, wherever the sorting has put it.
    setSelectedColumn(m_exceptionsColumns.indexOf(name));
    keepValuesOfSelectedColumn();
}

void BeConfigRavikParameters::removeExceptionColumn(int index)
{
    if (!m_active || index < 0 || index >= m_exceptionsColumns.size())
        return;
    m_exceptions.remove(m_exceptionsColumns.at(index));
    rebuildColumns();
    const int count = m_exceptionsColumns.size();
    // Still the index from before the removal, compared with the shortened list. From "A", "B",
    // "C" with row 1 selected, removing "B" selects row 0. With row 2 selected, removing "C" takes
    // the last branch and selects row 1. Removing the sole column gives -1.
    const int selection = m_selectedColumn;
    if (selection < count) {
        if (index == selection)
            setSelectedColumn(count > 0 ? qMax(index - 1, 0) : -1);
    } else {
        setSelectedColumn(count - 1);
    }
    // Needed when the number did not move: with "B" selected at row 1, removing "A" leaves row 1
    // selected, which is now "C".
    keepValuesOfSelectedColumn();
}

void BeConfigRavikParameters::addExceptionValue(const QString &value)
{
    const QString column = selectedColumnName();
    if (!m_active || column.isEmpty())
        return;
    const QString text = value.trimmed();
    if (text.isEmpty())
        return;
    QJsonArray array = m_exceptions.value(column).toArray();
    array.append(text);
    // The array taken from the object is a copy, so the edited one has to be put back.
    m_exceptions.insert(column, array);
    rebuildValues();
    // New values go to the end, so the last row is the added one; duplicates are accepted.
    setSelectedValue(m_exceptionsValues.size() - 1);
}

void BeConfigRavikParameters::updateExceptionValue(int index, const QString &value)
{
    const QString column = selectedColumnName();
    if (!m_active || column.isEmpty())
        return;
    const QString text = value.trimmed();
    QJsonArray array = m_exceptions.value(column).toArray();
    // The index must fit both the shown list and the stored array, as it is used on each of them.
    if (text.isEmpty() || index < 0 || index >= m_exceptionsValues.size() || index >= array.size())
        return;
    array.replace(index, text);
    m_exceptions.insert(column, array);
    rebuildValues();
    setSelectedValue(index);
}

void BeConfigRavikParameters::removeExceptionValue(int index)
{
    const QString column = selectedColumnName();
    if (!m_active || column.isEmpty())
        return;
    QJsonArray array = m_exceptions.value(column).toArray();
    if (index < 0 || index >= m_exceptionsValues.size() || index >= array.size())
        return;
    array.removeAt(index);
    m_exceptions.insert(column, array);
    rebuildValues();
    // Moves the selection only when it fell off the end: with three values and row 2 selected,
    // removing one gives row 1; removing a sole selected value gives -1.
    if (m_selectedValue >= m_exceptionsValues.size())
        setSelectedValue(m_exceptionsValues.size() - 1);
}

void BeConfigRavikParameters::importDetailsImages(const QString &sourcePath)
{
    if (!m_active)
        return;
    D_LOG(debug) << "importDetailsImages from" << sourcePath;
    // Import empties the destination first, so the pictures there become those of the source.
    // Without a media directory the destination is empty and the copy is refused.
    copyDetailsImages(sourcePath, detailsImagesPath(), true);
}

void BeConfigRavikParameters::exportDetailsImages(const QString &destinationPath)
{
    if (!m_active)
        return;
    D_LOG(debug) << "exportDetailsImages to" << destinationPath;
    // Export deletes nothing: a file name already present at the destination makes that copy fail
    // and appear in the report.
    copyDetailsImages(detailsImagesPath(), destinationPath, false);
}

// Shared by import and export, and ends in exactly one importExportOpResult signal. The conditions
// run from source to destination, and an empty message at the end means success. Canonical paths
// are compared, so a symbolic link to the same folder also counts as the same.
void BeConfigRavikParameters::copyDetailsImages(const QString &source, const QString &destination, bool replaceAll)
{
    QString message;
    int copied = 0;
    if (source.isEmpty() || !QFileInfo(source).isDir()) {
        //% "The details image folder @1 does not exist"
        message = userText(
            QT_TRID_NOOP("BeConfigRavikParameters_Details_image_folder_does_not_exist_@1"), { folderName(source) });
    } else if (replaceAll && QFileInfo(destination).isDir()
        && QFileInfo(source).canonicalFilePath() == QFileInfo(destination).canonicalFilePath()) {
        // Emptying the destination would empty the source before its
        // copy: every picture would be lost and the import told a success.
        //% "The folder @1 is both the source and the destination"
        message
            = userText(QT_TRID_NOOP("BeConfigRavikParameters_Source_is_destination_@1"), { folderName(destination) });
    } else if (destination.isEmpty() || !QDir().mkpath(destination)) {
        //% "Cannot create the destination folder @1"
        message = userText(
            QT_TRID_NOOP("BeConfigRavikParameters_Failed_to_create_destination_path_@1"), { folderName(destination) });
    } else {
        // Reached after the source is known to exist and the destination has been created, so a
        // refused import deletes nothing.
        if (replaceAll) {
            for (const QFileInfo &file : plainFiles(destination)) {
                if (!QFile::remove(file.absoluteFilePath()))
                    D_LOG(warning) << "WARNING: Cannot delete the details image" << file.absoluteFilePath();
            }
        }
        QStringList failed;
        // QFile::copy() writes a temporary file and renames it: a copy is
        // whole or absent, and an existing file is never replaced.
        for (const QFileInfo &file : plainFiles(source)) {
            // A failed file is noted and the loop goes on, so one bad picture does not hold back
            // the others.
            if (QFile::copy(file.absoluteFilePath(), entryPath(destination, file.fileName())))
                ++copied;
            else
                failed.append(file.fileName());
        }
        if (!failed.isEmpty()) {
            //% "@1 file(s) could not be copied from @3 to @4: @2"
            message = userText(QT_TRID_NOOP("BeConfigRavikParameters_Failed_to_copy_@1_file_s_@2_from_@3_to_@4"),
                { QString::number(failed.size()), failed.join(QStringLiteral(", ")), folderName(source),
                    folderName(destination) });
        }
    }
    // One failed file is enough to report the operation as failed, even though the other files
    // have been copied.
    if (!message.isEmpty()) {
        D_LOG(critical).noquote() << "ERROR:" << message;
        Q_EMIT importExportOpResult(false, message);
        return;
    }
    Q_EMIT importExportOpResult(
        //% "Copy done: @1 file(s)"
        true,
        userText(
            QT_TRID_NOOP("BeConfigRavikParameters_Exportation_succeeded_with_@1_file_s"), { QString::number(copied) }));
}
