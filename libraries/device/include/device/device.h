#pragma once

#include <device/deviceview_global.h>
#include <utilities/configuration/element.h>
#include <utilities/models/q_object_list_model.h>

#include <QSharedPointer>

/*!
 * The view of a configured device element that the workspace lists and
 * QML shows, with the connection state of its plug-in instance.
 *
 * A view holds a copy of the element taken when it is made; later changes
 * of that element do not reach it. Used on the main thread only.
 */
class DEVICEVIEW_EXPORT Device : public Element
{
    Q_OBJECT
    Q_PROPERTY(bool connected READ isConnected WRITE setConnected NOTIFY connectedChanged)

public:
    //! An empty view, not connected.
    explicit Device(QObject *parent = nullptr);
    //! A parentless view holding a copy of \a element; a null pointer gives the empty view.
    explicit Device(QSharedPointer<Element> element);
    ~Device() override;

    bool isConnected() const { return m_connected; }

    //! Registers Device and its model, as ListModel_Device, in the QML module App 1.0, on the first call only.
    static void registerClass();

public slots:
    //! Stores \a connected and emits connectedChanged() when it differs from the stored state.
    void setConnected(bool connected);

signals:
    void connectedChanged(bool connected);

private:
    bool m_connected = false;
};

//! The object-list model of device views.
class DEVICEVIEW_EXPORT OLM_Device : public __qobjectsqmllist::QObjectListModelBase<Device>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};
