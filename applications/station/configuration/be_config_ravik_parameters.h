#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

/*!
 * The editor of the Ravik customer parameters (QML type
 * "BeConfigRavikParameters" of the module "App" 1.0), the files an
 * external-data step hands to its processing script:
 *
 * - "config_ravik.json" in the configuration directory: the workstation
 *   mode (electrical or mechanical) and the control torque factor, a whole
 *   percentage;
 * - "exceptions.json" beside it: named columns, each a list of texts;
 * - the details images (circuit-breaker pictures), the folder
 *   "disjoncteurs" of the media directory, replaced by an import or
 *   copied out by an export. An import from that folder itself is
 *   refused ("BeConfigRavikParameters_Source_is_destination_@1") and
 *   deletes nothing.
 *
 * The page makes one instance and calls loadConfig(true). Until then the
 * editor is inactive: every operation does nothing and emits nothing, and
 * the paths are empty. Edits stay in memory until saveConfig(); an import
 * changes the details folder at once.
 *
 * Columns are listed in the exceptions object's own key order. The values
 * list always belongs to the selected column: an edit that moves another
 * column under the selected index rebuilds it and clears the selected value.
 *
 * The messages of importExportOpResult() are translation identifiers
 * with their "@n" filled in; without a translation they read as the
 * identifiers themselves.
 *
 * Main thread only; the configuration is the station's DBeConfiguration.
 */
class BeConfigRavikParameters : public QObject
{
    Q_OBJECT
    //! The workstation mode; the page binds to this spelling.
    Q_PROPERTY(bool isMecanicalMode READ isMecanicalMode WRITE setIsMecanicalMode NOTIFY isMecanicalModeChanged FINAL)
    //! The control torque factor in percent.
    Q_PROPERTY(int controlTorqueFactor READ controlTorqueFactor WRITE setControlTorqueFactor NOTIFY
            controlTorqueFactorChanged FINAL)
    //! The index of the selected column in exceptionsColumns; -1 for none, any other index accepted as it is.
    Q_PROPERTY(int selectedColumn READ selectedColumn WRITE setSelectedColumn NOTIFY selectedColumnChanged FINAL)
    //! The index of the selected value in exceptionsValues; -1 for none.
    Q_PROPERTY(int selectedValue READ selectedValue WRITE setSelectedValue NOTIFY selectedValueChanged FINAL)
    //! The column names, in the exceptions object's key order.
    Q_PROPERTY(QStringList exceptionsColumns READ exceptionsColumns NOTIFY exceptionsColumnsChanged FINAL)
    //! The texts of the selected column; a value that is no text reads as "".
    Q_PROPERTY(QStringList exceptionsValues READ exceptionsValues NOTIFY exceptionsValuesChanged FINAL)
    //! The absolute path of the details images folder; empty while inactive.
    Q_PROPERTY(QString detailsImagesPath READ detailsImagesPath NOTIFY detailsImagesPathChanged FINAL)

public:
    static const QString c_configRavikFileName;
    static const QString c_exceptionsFileName;
    //! The details images folder's name in the media directory.
    static const QString c_detailsImagesFolderName;
    //! The factor of a new editor and of a file without a numeric one.
    static constexpr int DefaultControlTorqueFactor = 80;

    explicit BeConfigRavikParameters(QObject *parent = nullptr);
    ~BeConfigRavikParameters() override;

    //! Registers, once per process, the creatable type "BeConfigRavikParameters" in the module "App" 1.0.
    static void registerClass();

    bool isMecanicalMode() const { return m_isMecanicalMode; }
    void setIsMecanicalMode(bool mechanical);
    int controlTorqueFactor() const { return m_controlTorqueFactor; }
    void setControlTorqueFactor(int factor);
    int selectedColumn() const { return m_selectedColumn; }
    void setSelectedColumn(int index);
    int selectedValue() const { return m_selectedValue; }
    void setSelectedValue(int index);
    QStringList exceptionsColumns() const { return m_exceptionsColumns; }
    QStringList exceptionsValues() const { return m_exceptionsValues; }
    QString detailsImagesPath() const;

    //! The path of "config_ravik.json"; empty while inactive.
    QString configRavikFilePath() const;
    //! The path of "exceptions.json"; empty while inactive.
    QString exceptionsFilePath() const;

    //! The name of column \a index, or "" out of range or while inactive.
    Q_INVOKABLE QString getExceptionColumnName(int index) const;
    //! Value \a index of the selected column, or "" out of range or while inactive.
    Q_INVOKABLE QString getExceptionValue(int index) const;

public Q_SLOTS:
    /*!
     * With true, makes the editor active for good and loads
     * "config_ravik.json", then "exceptions.json", then announces
     * detailsImagesPath. A file that cannot be read leaves the current
     * values. With false nothing happens.
     */
    void loadConfig(bool hasRavikCustomizations);
    /*!
     * Writes "config_ravik.json" (exactly the mode, the factor and their
     * patterns), then "exceptions.json". A failure is logged only; the
     * state in memory stays.
     */
    void saveConfig();

    //! Adds the trimmed name as an empty column and selects it; an empty or existing name changes nothing.
    void addExceptionColumn(const QString &columnName);
    //! Renames column \a index to the trimmed \a newName, unless empty, unchanged or taken, and selects it.
    void updateExceptionColumn(int index, const QString &newName);
    //! Removes column \a index; the selection moves as the editor's rules say.
    void removeExceptionColumn(int index);

    //! Appends the trimmed \a value to the selected column and selects it; duplicates are kept.
    void addExceptionValue(const QString &value);
    //! Replaces value \a index of the selected column with the trimmed \a value and selects it.
    void updateExceptionValue(int index, const QString &value);
    //! Removes value \a index of the selected column.
    void removeExceptionValue(int index);

    /*!
     * Replaces the details images with the plain files of the folder
     * \a sourcePath (no sub-folders, no hidden files). The details folder
     * is created when missing. The source must be another folder than the
     * details folder itself: that import deletes nothing and fails.
     * Answers with importExportOpResult().
     */
    void importDetailsImages(const QString &sourcePath);
    /*!
     * Copies the details images into the folder \a destinationPath,
     * created when missing; files already there are kept and their copies
     * reported as failed. Answers with importExportOpResult().
     */
    void exportDetailsImages(const QString &destinationPath);

Q_SIGNALS:
    void isMecanicalModeChanged();
    void controlTorqueFactorChanged();
    void selectedColumnChanged();
    void selectedValueChanged();
    void exceptionsColumnsChanged();
    void exceptionsValuesChanged();
    void detailsImagesPathChanged();
    //! The outcome of an import or export, with the message to show.
    void importExportOpResult(bool doneOk, const QString &message);

private Q_SLOTS:
    void onSelectedColumnChanged();

private:
    QString configurationFilePath(const QString &fileName) const;
    void loadConfigRavik();
    void loadExceptions();
    void rebuildColumns();
    void rebuildValues();
    // After a change of the columns: the values shown are rebuilt when the
    // selected index now names another column than the one they came from.
    void keepValuesOfSelectedColumn();
    // The name of the selected column, or "" when the index is out of range.
    QString selectedColumnName() const;
    // Copies the plain files of \a source into \a destination; with
    // \a replaceAll the destination's plain files are deleted first.
    void copyDetailsImages(const QString &source, const QString &destination, bool replaceAll);

    bool m_active = false;
    bool m_isMecanicalMode = false;
    int m_controlTorqueFactor = DefaultControlTorqueFactor;
    QJsonObject m_exceptions;
    QStringList m_exceptionsColumns;
    QStringList m_exceptionsValues;
    // The column exceptionsValues was built from.
    QString m_valuesColumnName;
    int m_selectedColumn = -1;
    int m_selectedValue = -1;
};
