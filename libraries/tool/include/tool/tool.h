#pragma once

#include <utilities/configuration/element.h>
#include <utilities/models/q_object_list_model.h>
#include <tool/toolview_global.h>

#include <QJsonValue>
#include <QSharedPointer>
#include <QString>

/*!
 * The view of a configured tool element that the workspace lists and QML
 * shows: its tool type, whether its plug-in can restore a backup, and the
 * channels a step may use.
 *
 * A view holds a copy of the element taken when it is made; later changes
 * of that element do not reach it. Used on the main thread only.
 */
class TOOLVIEW_EXPORT Tool : public Element
{
    Q_OBJECT

public:
    //! An empty view.
    explicit Tool(QObject *parent = nullptr);
    //! A parentless view holding a copy of \a element; a null pointer gives the empty view.
    explicit Tool(QSharedPointer<Element> element);
    ~Tool() override;

    /*!
     * The whole number under the configuration entry "toolType" when it is
     * a tool type the views know, from -1 (unknown) to 8 (caliper); -1 for a
     * missing, non-numeric or out-of-range entry.
     */
    int getToolType() const;
    //! Whether the plug-in's command names hold "restore", compared exactly.
    bool hasBackupCommand() const;

    //! A copy of the top-level configuration entry \a key, such as "channels"; null when there is none.
    Q_INVOKABLE QJsonValue getParameter(const QString &key) const;
    //! Whether a link maps the own channel \a channelName to a channel of the linked element.
    Q_INVOKABLE bool isChannelLinked(const QString &channelName) const;

    //! Registers Tool and its model, as ListModel_Tool, in the QML module App 1.0, on the first call only.
    static void registerClass();
};

//! The object-list model of tool views.
class TOOLVIEW_EXPORT OLM_Tool : public __qobjectsqmllist::QObjectListModelBase<Tool>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};
