#pragma once

#include <utilities/models/q_object_list_model.h>

#include <QJsonObject>
#include <QObject>
#include <QString>

/*!
 * One printer of the station: a name the user gave, an address (protocol,
 * "://" and the host or device), a page size stored in printer dots with
 * its resolution, a TCP port for socket printers, whether files go to it
 * raw, and the label media tracking ("Web", "Mark" or "Continuous").
 *
 * QML reads the page size in millimetres (width, height) and sets it the
 * same way; the JSON form and widthDots()/heightDots() keep the dots. Every
 * change emits sigPrinterChanged(), which notifies all the properties.
 */
class Printer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name NOTIFY sigPrinterChanged)
    Q_PROPERTY(QString location READ location NOTIFY sigPrinterChanged)
    Q_PROPERTY(QString address READ address NOTIFY sigPrinterChanged)
    Q_PROPERTY(QString protocol READ protocol NOTIFY sigPrinterChanged)
    Q_PROPERTY(QString domain READ domain NOTIFY sigPrinterChanged)
    Q_PROPERTY(int width READ getWidth NOTIFY sigPrinterChanged)
    Q_PROPERTY(int height READ getHeight NOTIFY sigPrinterChanged)
    Q_PROPERTY(int dpi READ dpi NOTIFY sigPrinterChanged)
    Q_PROPERTY(int port READ port NOTIFY sigPrinterChanged)
    Q_PROPERTY(bool isRaw READ isRaw NOTIFY sigPrinterChanged)
    Q_PROPERTY(QString tracking READ tracking NOTIFY sigPrinterChanged)
    /*!
     * The state of the printer's queue in the print system: "idle",
     * "printing", "disabled", "rejecting", "missing" when the print system
     * has no queue of the printer's name, empty while it was not asked.
     */
    Q_PROPERTY(QString queueState READ queueState NOTIFY sigPrinterChanged)
    //! What the print system says of the queue (why it is disabled or rejects).
    Q_PROPERTY(QString queueReason READ queueReason NOTIFY sigPrinterChanged)

public:
    //! The tracking of a printer that names none.
    static const QString DefaultTracking;

    /*!
     * A printer without page size. The protocol and the domain are the
     * first and second ":"-separated parts of \a address, when it has two
     * or more: "socket://10.0.0.5" gives "socket" and "//10.0.0.5".
     */
    Printer(const QString &name, const QString &address, int port, QObject *parent = nullptr);
    //! A printer as toJson() wrote it; its domain stays empty.
    explicit Printer(const QJsonObject &json, QObject *parent = nullptr);
    ~Printer() override;

    //! Registers the printer lists' model for QML, once per process.
    static void registerClass();

    QString name() const { return m_name; }
    QString address() const { return m_address; }
    QString protocol() const { return m_protocol; }
    QString domain() const { return m_domain; }
    //! The address, then ":" and the port when the port is above 0.
    QString location() const;
    int port() const { return m_port; }
    int dpi() const { return m_dpi; }
    bool isRaw() const { return m_isRaw; }
    QString tracking() const { return m_tracking; }
    QString queueState() const { return m_queueState; }
    QString queueReason() const { return m_queueReason; }
    //! The queue's state and reason as the print system last told them; not saved.
    void setQueueState(const QString &state, const QString &reason = QString());
    int widthDots() const { return m_width; }
    int heightDots() const { return m_height; }

    //! The page width in millimetres, rounded; 0 without dots or resolution.
    int getWidth() const;
    int getHeight() const;

    void setName(const QString &name);
    void setAddress(const QString &address);
    void setPort(int port);
    void setDpi(int dpi);
    void setTracking(const QString &tracking);
    //! Sets the page width from whole millimetres at the current resolution; ignored for mm or dpi of 0 or less.
    void setWidth(int millimetres);
    void setHeight(int millimetres);

    QJsonObject toJson() const;

Q_SIGNALS:
    void sigPrinterChanged();

private:
    int dotsFromMillimetres(int millimetres) const;
    void setDots(int &dots, int millimetres);
    int millimetresFromDots(int dots) const;

    QString m_name;
    QString m_address;
    int m_width = 0;
    int m_height = 0;
    int m_dpi = 0;
    int m_port = 9100;
    bool m_isRaw = false;
    QString m_tracking = DefaultTracking;
    QString m_queueState;
    QString m_queueReason;
    QString m_domain;
    QString m_protocol;
};

//! The printer lists of the system object, as QML lists them.
class OLM_Printer : public __qobjectsqmllist::QObjectListModelBase<Printer>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};
