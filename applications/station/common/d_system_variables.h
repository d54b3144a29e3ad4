#pragma once

#include <QObject>
#include <QPointer>
// Complete, so that the model properties can be read through the meta-object (QML).
#include <QSortFilterProxyModel>
#include <QString>
#include <QVariantMap>

class DBeConfiguration;
class SystemVariablesModel;

/*!
 * The station's system variables, which configuration texts name by tags
 * such as "FACTORY/{{PROD_LINE_NAME}}".
 *
 * | Tag               | Category | Value                                          |
 * |-------------------|----------|------------------------------------------------|
 * | {{WORKPLACE_NAME}} | Static  | the configuration's workplace name            |
 * | {{PROD_LINE_NAME}} | Static  | the configuration's production line name      |
 * | {{HALVO_SERIAL}}   | Static  | the station's serial number                   |
 * | {{HALVO_NAME}}     | Static  | the same as {{HALVO_SERIAL}}                  |
 * | {{HOSTNAME}}       | Static  | the computer's host name                      |
 * | {{APP_VERSION}}    | Static  | the program version                           |
 * | {{DATE}}           | Dynamic | the local date, "yyyy-MM-dd"                  |
 * | {{TIME}}           | Dynamic | the local time, "HH:mm:ss"                    |
 * | {{TIMEDATE}}       | Dynamic | the local date and time, "yyyy-MM-dd_HH-mm-ss" |
 *
 * resolve() reads every source afresh and the clock once per call. The
 * list models, for the insert-variable menus of the text fields, keep the
 * static values as of construction, the last bindConfiguration() and the
 * last change of the bound configuration (refreshStaticValues()).
 *
 * The serial number and the version come from the application object given
 * to the constructor, through its IApplicationInformation interface; the
 * names of the workplace and the line from the configuration bound later.
 * A source that is missing (not given, gone, or without that interface)
 * leaves its tags unresolved and its rows without a value.
 *
 * Used on the main thread, where the application and the configuration live.
 */
class DSystemVariables : public QObject
{
    Q_OBJECT
    //! Every variable, sorted by name without regard to case.
    Q_PROPERTY(QSortFilterProxyModel *variables READ getVariables CONSTANT)
    //! The Static variables, sorted the same way.
    Q_PROPERTY(QSortFilterProxyModel *staticVariables READ getStaticVariables CONSTANT)
    //! The Editable variables; none is registered, so it stays empty.
    Q_PROPERTY(QSortFilterProxyModel *editableVariables READ getEditableVariables CONSTANT)

public:
    enum Category {
        Static = 0, //!< read from the configuration or the application, kept in the models
        Dynamic = 1, //!< computed at each resolution, never kept
        Editable = 2, //!< reserved; no variable has it
    };
    Q_ENUM(Category)

    /*!
     * Registers the variables. \a application is the parent and the source
     * of the serial number and the version (see IApplicationInformation);
     * a null one is logged, and those variables then stay without value.
     */
    explicit DSystemVariables(QObject *application);
    ~DSystemVariables() override;

    /*!
     * Takes the workplace and line names from \a configuration from now on
     * (null: from none) and follows its changes; refreshes the static
     * values. Binding the configuration already bound does nothing.
     */
    void bindConfiguration(DBeConfiguration *configuration);

    //! \a text with the tags of known variables replaced; unknown tags stay as they are.
    Q_INVOKABLE QString resolve(const QString &text) const;

    //! Reads the static values anew into the models, then emits sigVariablesChanged().
    void refreshStaticValues();

    QSortFilterProxyModel *getVariables() const { return m_variables; }
    QSortFilterProxyModel *getStaticVariables() const { return m_staticVariables; }
    QSortFilterProxyModel *getEditableVariables() const { return m_editableVariables; }

signals:
    //! The static values were read anew.
    void sigVariablesChanged();

private slots:
    void onConfigurationChanged();

private:
    QVariantMap staticValues() const;

    QPointer<QObject> m_application;
    QPointer<DBeConfiguration> m_configuration;
    SystemVariablesModel *m_model;
    QSortFilterProxyModel *m_variables;
    QSortFilterProxyModel *m_staticVariables;
    QSortFilterProxyModel *m_editableVariables;
};
