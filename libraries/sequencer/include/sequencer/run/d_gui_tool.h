#pragma once

#include <sequencer/run/d_gui_field.h>
#include <sequencer/sequencerlib_global.h>

#include <utilities/models/q_object_list_model.h>

#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <QVariantMap>

class DInstructionRunner;
class DMessenger;

/*!
 * A tool of the running sequence as the production page shows it: the
 * configured tool element of that name, and the fields that the running
 * step's plug-in declares for it.
 *
 * The tool has a bus endpoint of its own, through which it sends
 * instructions to its element: the connection ("connect") and arbitrary
 * commands such as the "setValue" of a restored run. It follows one
 * instruction at a time: disconnectTool() stops the last one sent, whichever
 * it was.
 *
 * Tools live on the thread of the running sequence and are used only there;
 * replies reach them through the plug-in manager's queued relay.
 */
class SEQUENCERLIB_EXPORT DGuiTool : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString id READ idText NOTIFY idChanged)
    Q_PROPERTY(QString type READ typeText NOTIFY typeIdChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY iconChanged)
    Q_PROPERTY(bool connected READ isConnected NOTIFY connectedChanged)
    Q_PROPERTY(OLM_DGuiField *fields READ fields NOTIFY fieldsChanged)

public:
    //! The bus commands a tool endpoint declares; it does nothing with them.
    static const QString C_cmdConnect;
    static const QString C_cmdDisconnect;

    /*!
     * A tool bound to the element \a toolElementId of plug-in type \a typeId,
     * named "GuiTool_" + \a name, with a bus endpoint of its own. When the
     * endpoint cannot be made or connected the tool sends nothing.
     */
    DGuiTool(const QString &name, const QUuid &toolElementId, const QUuid &typeId, QObject *parent = nullptr);
    ~DGuiTool() override;

    //! The tool of the configured element named \a name, null (logged) when there is none.
    static QSharedPointer<DGuiTool> create(const QString &name, QObject *parent = nullptr);

    QString name() const { return m_name; }
    QUuid toolElementId() const { return m_toolElementId; }
    QUuid typeId() const { return m_typeId; }
    //! The element identifier as text in braces.
    QString idText() const;
    //! The type identifier as text in braces.
    QString typeText() const;
    QString icon() const { return m_icon; }
    bool isConnected() const { return m_connected; }
    OLM_DGuiField *fields() const;

    //! Sends "connect" with \a parameters to the element; its reply sets connected.
    void connectTool(const QVariantMap &parameters);
    //! Stops the last instruction sent.
    void disconnectTool();
    //! Sends the instruction \a command with \a parameters to the element.
    void sendCommand(const QString &command, const QVariantMap &parameters);

    //! Stores \a connected when \a elementId is this tool's element and the state differs.
    void setConnected(const QUuid &elementId, bool connected);
    void setName(const QString &name);

    /*!
     * Replaces the fields by those of \a definitions, a list of definition
     * maps. A definition whose fieldId is already defined is dropped. Returns
     * false, leaving the fields alone, when \a definitions is not a list, and
     * false when an element is not a map (the other elements are defined).
     *
     * \a owner names who defines them (the step). When the same owner
     * defines its fields again with \a keepShownValues (a step taken up
     * again after a pause), a field whose definition has no target or
     * current value keeps the one it showed: the tool still holds the
     * program it was set to, and the step says otherwise when it sets
     * another one.
     */
    bool defineFields(const QVariant &definitions, const QString &owner = QString(), bool keepShownValues = false);

    /*!
     * Sets \a key of the field \a fieldId to \a value. Returns whether it was
     * accepted; true without a change when the tool has no fields.
     */
    bool updateFields(const QString &fieldId, const QString &key, const QVariant &value);

signals:
    void nameChanged();
    void idChanged();
    void typeIdChanged();
    void iconChanged();
    void connectedChanged();
    void fieldsChanged();

private slots:
    void cmdMsgCmdCallback(const QUuid &src, const QString &code, const QVariantMap &data);
    bool rplToolConnection(qulonglong instructionId, const QVariantMap &data);
    bool rplCommand(qulonglong instructionId, const QVariantMap &data);

private:
    void releaseFields();
    bool send(const QString &command, const QVariantMap &parameters,
        bool (DGuiTool::*replyHandler)(qulonglong, const QVariantMap &));

    QSharedPointer<DMessenger> m_messenger;
    QUuid m_ownId;
    DInstructionRunner *m_instructionRunner = nullptr;
    qulonglong m_lastInstructionId = 0;
    QString m_name;
    QUuid m_toolElementId;
    QUuid m_typeId;
    QString m_icon;
    bool m_connected = false;
    OLM_DGuiField *m_fields = nullptr;
    QMap<QString, int> m_fieldIndex;
    //! Who defined the fields last.
    QString m_fieldsOwner;
};

using pDGuiTool = QSharedPointer<DGuiTool>;

//! The tools of one running step.
class SEQUENCERLIB_EXPORT OLM_DGuiTool : public __qobjectsqmllist::QObjectListModelBase<DGuiTool>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};
