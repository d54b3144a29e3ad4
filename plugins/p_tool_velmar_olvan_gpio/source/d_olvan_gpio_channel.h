#pragma once

#include <tool_panel/d_tool_panel_channel.h>
#include <utilities/models/q_object_list_model.h>

#include <QSharedPointer>
#include <QString>
#include <QVariant>

namespace OlvanGpioTool {

/*!
 * One of the tray's ten pins as its maintenance panel shows it: the tool
 * channel id (the pin name), the label shown to the user, whether it is an
 * input or an output, whether the tool channel is linked to a device
 * channel ("wired") and the last level the pin monitor reported (invalid
 * until the first report).
 *
 * The id, name and value live in the tool-panel family's channel item;
 * this class adds the kind and the link state.
 */
class DOlvanGpioChannel : public ToolPanel::DToolPanelChannel
{
    Q_OBJECT
    Q_PROPERTY(EnChannelKind kind READ kind NOTIFY kindChanged FINAL)
    Q_PROPERTY(bool wired READ wired NOTIFY wiredChanged FINAL)

public:
    enum EnChannelKind { CeCkUnknown = 0, CeCkInput = 1, CeCkOutput = 2, _CeCkNbr = 3 };
    Q_ENUM(EnChannelKind)

    explicit DOlvanGpioChannel(QObject *parent = nullptr);

    //! A parentless input channel \a id labelled \a name.
    static QSharedPointer<DOlvanGpioChannel> buildInputChannel(const QString &id, const QString &name);
    //! A parentless output channel \a id labelled \a name.
    static QSharedPointer<DOlvanGpioChannel> buildOutputChannel(const QString &id, const QString &name);

    EnChannelKind kind() const { return m_kind; }
    bool wired() const { return m_wired; }

    //! Each setter signals only a change.
    void setKind(EnChannelKind kind);
    void setWired(bool wired);

    /*!
     * Stores the level \a value, the single element of a one-element list
     * standing for itself. False, and nothing signalled, when it equals the
     * stored level; otherwise true after valueChanged().
     */
    bool setValue(const QVariant &value);

signals:
    void kindChanged();
    void wiredChanged();

private:
    static QSharedPointer<DOlvanGpioChannel> build(const QString &id, const QString &name, EnChannelKind kind);

    EnChannelKind m_kind = CeCkUnknown;
    bool m_wired = false;
};

class OLM_DOlvanGpioChannel : public __qobjectsqmllist::QObjectListModelBase<DOlvanGpioChannel>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};

} // namespace OlvanGpioTool
