#pragma once

#include <plugins_management/plugin/d_abstract_plugin_backend.h>

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariantMap>

namespace ToolPanel {

/*!
 * What every tool's maintenance panel edits: the tool's serial number, its
 * validity date (empty for a permanent validity) and the days of early
 * alert before that date.
 *
 * Each setter changes the tool's element record at once, so that the
 * sequencer's tool check sees the new value, and keeps the key and value in
 * the map of modified parameters, which the panel hands to the application
 * when it closes. Without an element record a setter only logs
 * "ERROR: Failure to get element pointer" (or, with operation log lines,
 * "<class name>::<setter>: null element").
 *
 * A date that is neither valid nor marked permanent is refused: storing it
 * as the empty text would make the tool permanently valid, and the launch
 * check would stop failing it.
 *
 * Derived classes carry the QML properties with their own change signal
 * and emit it from maintenanceDataChanged().
 */
class BeToolMaintenanceBackend : public DAbstractPluginBackend
{
    Q_OBJECT

public:
    static const QString c_serialNumberKey;           //!< "serialNumber"
    static const QString c_validityDateKey;           //!< "validityDate"
    static const QString c_alertBeforeExpirationKey;  //!< "alertBeforeExpiration"

    /*!
     * \a moduleName is the tool's QML module, the class part of the
     * object's name; \a className starts the back-end's log lines;
     * \a permanentTextId is the text id shown as validity() for a permanent
     * validity, or null to show the stored empty text.
     */
    BeToolMaintenanceBackend(const QString &moduleName, const QString &className, const char *permanentTextId,
                             QObject *parent);
    ~BeToolMaintenanceBackend() override;

    //! The record's serial number; empty without a record.
    QString serialNumber() const;
    //! The record's validity date as stored, or the permanent text for an empty one; empty without a record.
    QString validity() const;
    //! The record's days of early alert; 0 without a record.
    int daysBeforeExpiration() const;
    //! True without a record or when its validity date is empty.
    bool isPermanent() const;

    Q_INVOKABLE void setSerialNumber(const QString &serialNumber);
    //! The panel keeps the days within 0 to 365; any count is stored here.
    Q_INVOKABLE void setDaysBeforeExpiration(int daysBeforeExpiration);
    //! \a validityDate as "yyyy-MM-dd", or the empty text when \a isPermanent.
    Q_INVOKABLE void setValidityDate(const QDate &validityDate, bool isPermanent);
    //! A copy of the parameters changed since construction or the last reset.
    Q_INVOKABLE QVariantMap getModifiedParameters() const { return m_modifiedParameters; }

    //! The class name that starts the back-end's log lines.
    QString className() const { return m_className; }

public slots:
    //! Forgets the element record, the channels and the changes; nothing without a record.
    void resetBackend();

protected:
    //! Emits the derived class's change signal of the maintenance properties.
    virtual void maintenanceDataChanged() = 0;
    //! Empties the derived class's channel list, when it has one.
    virtual void releaseChannels() {}

    /*!
     * Writes the refusals as the class's own operation lines,
     * "<class name>::<operation>: <text>" ("…::setSerialNumber: null
     * element", "…::setValidityDate: invalid date refused, the validity
     * stays …"), in place of the family's "ERROR: …" lines. Off by default.
     */
    void setOperationLogLines(bool enabled) { m_operationLogLines = enabled; }
    //! Whether there is an element record; without one, logs that \a operation found none.
    bool hasElement(const char *operation);

private:
    void store(const QString &key, const QVariant &value);

    const QString m_className;
    const QByteArray m_permanentTextId;
    bool m_operationLogLines = false;
    QVariantMap m_modifiedParameters;
};

} // namespace ToolPanel
