#pragma once

#include <QJsonObject>
#include <QObject>
#include <QSharedPointer>

/*!
 * The station's window on the operating system, context property "system".
 *
 * What the application needs of it so far: the closing modes that end the
 * program, and the "printers" section of the system configuration, kept
 * as it was read and written back whole (its default printer and its list
 * always present). The printer list, the network,
 * host name, clock and power-board services join this class with the
 * settings screens.
 *
 * Main thread only.
 */
class System : public QObject
{
    Q_OBJECT

public:
    enum EnClosingMode {
        CeCmNothing = 0,
        CeCmShutDown = 1,
        CeCmSoftReboot = 2,
        CeCmHardReboot = 3,
    };
    Q_ENUM(EnClosingMode)

    explicit System(QObject *parent = nullptr);
    ~System() override;

    //! Once, at the application's construction.
    void initialize();

    //! Takes the "printers" section of \a configuration (nothing when it has none); emits sigPrintersChanged().
    void loadPrintersSettings(const QSharedPointer<QJsonObject> &configuration);
    //! Sets \a configuration's "printers" to getPrintersSettings().
    void savePrintersSettings(QJsonObject &configuration) const;
    /*!
     * The section as it is written: the one read, with "default_printer"
     * set to "default" and a "list" of the installed printers (empty when
     * none was read).
     */
    QJsonObject getPrintersSettings() const;
    //! Forgets the printers; emits sigPrintersChanged().
    void clearPrinters();

public Q_SLOTS:
    /*!
     * Ends the program: CeCmShutDown first emits sigApplyFadeOut(); every
     * mode from 0 to 3 then asks the event loop to end; any other value
     * does nothing.
     */
    void endApplication(int closingMode);

Q_SIGNALS:
    void sigApplyFadeOut();
    void sigPrintersChanged();

private:
    QJsonObject m_printersSettings;
};
