#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUuid>

class NodeInfo;

/*!
 * The options of a tightening step's parameter screens in the sequence
 * editor (QML type "BeTighteningStep" of the module "App" 1.0): whether
 * the step uses a bit/socket tray, whether the tray choice may be shown at
 * all, and whether the operator may choose the loosening direction.
 *
 * The answers come from the features that the plug-in of the step's
 * tightening tool declares in its instance description (the entry
 * "features", a list of names): "hide_bit_socket_tray" hides the tray
 * choice (a riveter has none), "allow_loosening" lets the step loosen.
 *
 * The screen makes one instance with applicationObject bound to the
 * "application" context object, writes currentNode when its step changes
 * and calls setTighteningToolUuid() each time the user picks a tightening
 * tool. A new step or application resolves the tool again, so the answers
 * always belong to the step's own tool.
 *
 * Reading bitSocketVisible or allowLoosening puts the step in line with
 * its tool: a tray chosen for a tool that hides the tray is removed from
 * the step, and a loosening step whose tool does not allow loosening goes
 * back to fastening. Each is written only when the step differs, so a
 * binding that reads the step's tools and these answers settles at once.
 *
 * A missing step, application, tool or element is not an error: the
 * answers are then those of a step without a tightening tool, and nothing
 * is logged.
 *
 * Main thread only.
 */
class BeTighteningStep : public QObject
{
    Q_OBJECT
    //! The application object; its IPanelApplication turns tool names into object ids.
    Q_PROPERTY(QObject *applicationObject READ applicationObject WRITE setApplicationObject
                   NOTIFY applicationObjectChanged FINAL)
    //! The edited step; not owned.
    Q_PROPERTY(NodeInfo *currentNode READ currentNode WRITE setCurrentNode NOTIFY currentNodeChanged FINAL)
    //! A step is set and its used tool "tools/bitSocket" is a non-empty name.
    Q_PROPERTY(bool hasBitSocket READ hasBitSocket NOTIFY currentNodeChanged FINAL)
    //! A step is set and its tightening tool was resolved to an object id.
    Q_PROPERTY(bool tighteningToolSelected READ tighteningToolSelected NOTIFY currentNodeChanged FINAL)
    //! Whether the screen may offer the bit/socket tray choice.
    Q_PROPERTY(bool bitSocketVisible READ bitSocketVisible NOTIFY mainToolChanged FINAL)
    //! Whether the screen may offer the loosening direction.
    Q_PROPERTY(bool allowLoosening READ allowLoosening NOTIFY mainToolChanged FINAL)

public:
    //! The feature of a tool without bit/socket tray.
    static const QString c_featureHideBitSocketTray;
    //! The feature of a tool that may loosen.
    static const QString c_featureAllowLoosening;

    explicit BeTighteningStep(QObject *parent = nullptr);
    ~BeTighteningStep() override;

    //! Registers, once per process, the creatable type "BeTighteningStep" in the module "App" 1.0.
    static void registerClass();

    QObject *applicationObject() const { return m_application; }
    //! Stores a different application and resolves the step's tightening tool again.
    void setApplicationObject(QObject *application);

    NodeInfo *currentNode() const;
    //! Stores a different step and resolves its tightening tool.
    void setCurrentNode(NodeInfo *node);

    bool hasBitSocket() const;
    bool tighteningToolSelected() const;
    /*!
     * True unless the step's tightening tool declares "hide_bit_socket_tray";
     * in that case the step's "tools/bitSocket" is emptied first.
     */
    bool bitSocketVisible();
    /*!
     * True only when the step's tightening tool declares "allow_loosening";
     * when it does not, a step that is not "fastening" is made so.
     */
    bool allowLoosening();

    //! The object id the step's tightening tool was resolved to; null when none.
    QUuid tighteningToolUuid() const { return m_toolId; }

public Q_SLOTS:
    /*!
     * Resolves the step's used tool "tools/tool" to the object id of the
     * configured element of that name (null without application, step or
     * name, or when no element bears it); emits mainToolChanged() every time.
     */
    void setTighteningToolUuid();

Q_SIGNALS:
    void currentNodeChanged();
    void applicationObjectChanged();
    void mainToolChanged();

private:
    // Whether the features of the tightening tool could be read: a step, a
    // resolved tool, the application and the element are all there.
    bool readToolFeatures(QStringList *features) const;

    QUuid m_toolId;
    QPointer<NodeInfo> m_node;
    QPointer<QObject> m_application;
};
