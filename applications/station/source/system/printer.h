#pragma once

#include "models/q_object_list_model.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

/*!
 * One printer of the station: a name the user gave, an address (protocol,
 * "://" and the host or device), a page size stored in printer dots with
 * its resolution, a TCP port for socket printers, whether files go to it
 * raw, and the label media tracking.
 *
 * QML reads the page size in millimetres (width, height) and sets it the
 * same way; the JSON form keeps the dots.
 */
class Printer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name NOTIFY sigPrinterChanged)
    Q_PROPERTY(QString address READ address NOTIFY sigPrinterChanged)

public:
    Printer(const QString &name, const QString &address, int port, QObject *parent = nullptr);
    explicit Printer(const QJsonObject &json, QObject *parent = nullptr);
    ~Printer() override;

    QString name() const { return m_name; }
    QString address() const { return m_address; }

    QJsonObject toJson() const;

Q_SIGNALS:
    void sigPrinterChanged();

private:
    QString m_name;
    QString m_address;
    int m_port = 9100;
};

//! The printer lists of the system object, as QML lists them.
class OLM_Printer : public __qobjectsqmllist::QObjectListModelBase<Printer>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};
