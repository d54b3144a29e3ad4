#pragma once

#include <tool_panel/d_tool_panel_channel.h>
#include <utilities/models/q_object_list_model.h>

#include <QSharedPointer>

namespace BitSocketTrayTool {

/*!
 * A status channel of the tray's maintenance panel. Unlike the other tool
 * channels it keeps a value: the alarm seen from the tray's readiness.
 * setValue() stores the negation of what it is given, so a tray that
 * reports ready shows an unlit lamp. No channel of the tray is switched
 * from the panel (isSwitchable() is false).
 */
class DOlvanChannel : public ToolPanel::DToolPanelChannel
{
    Q_OBJECT

public:
    explicit DOlvanChannel(QObject *parent = nullptr);

    //! A parentless channel with the entry's "id" and "name"; null for an empty entry.
    static QSharedPointer<DOlvanChannel> create(const QVariantMap &entry);

    //! Stores the negation of \a ready's truth, signalling only a change; always true.
    bool setValue(const QVariant &ready);

    Q_INVOKABLE bool isSwitchable() const { return false; }
};

class OLM_DOlvanChannel : public __qobjectsqmllist::QObjectListModelBase<DOlvanChannel>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};

} // namespace BitSocketTrayTool
