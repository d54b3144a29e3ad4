#pragma once

#include <sequencer/sequencerlib_global.h>

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUuid>

class DAbstractGui;
class QDebug;

/*!
 * The run-time form of one node object of a sequence file: the general
 * object ("tab"), the start node ("link in"), the end node ("link out") or a
 * step (any other type).
 *
 * A node knows the node behind its first wire and, for a step, the type
 * identifier of the loaded step plug-in that runs its type (null when no
 * loaded plug-in handles it, which is not an error here). The other keys of
 * the node stay in node() for the running step.
 *
 * Nodes are made once per loaded sequence and never change; they are used
 * on the thread of the running sequence only.
 */
class SEQUENCERLIB_EXPORT DSequenceNode : public QObject
{
    Q_OBJECT

public:
    enum EnNodeType : int {
        CeNtTab = 0,
        CeNtLinkIn = 1,
        CeNtLinkOut = 2,
        CeNtStep = 3,
    };
    Q_ENUM(EnNodeType)

    //! Reads the kind and the first wire of \a node; for a step, asks the plug-in manager for its plug-in type.
    explicit DSequenceNode(const QJsonObject &node, QObject *parent = nullptr);

    //! Whether the node holds \a key; when not, the absence is logged.
    bool hasKey(const QString &key) const;
    //! Whether the node holds both "id" and "type"; each missing key is logged.
    bool isValid() const;

    QString getId() const;
    QString getLabel() const;
    //! The "id" of the first wire; empty when there is none.
    QString getNextNodeId() const;
    EnNodeType getNodeType() const;
    QUuid getPluginTypeId() const;
    //! The number of wires; 0 without "wires".
    int getWiresCount() const;
    //! The "id" of the wire at \a index; empty outside the wires or without "id".
    QString getWireId(int index) const;

    //! The node object as read from the sequence file.
    const QJsonObject &node() const { return m_node; }

private:
    QJsonObject m_node;
    QString m_nextNodeId;
    EnNodeType m_nodeType = CeNtStep;
    QUuid m_pluginTypeId;
};

/*!
 * A read-only description of one step for the production page: type, icon,
 * category, name and information text.
 *
 * The values are read once, at construction. Three forms exist: the empty
 * info (not valid), the info of a step, and the "undecided" info that stands
 * for a next step that is not decided yet.
 */
class SEQUENCERLIB_EXPORT DStepInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString stepType MEMBER m_stepType CONSTANT)
    Q_PROPERTY(QString iconName MEMBER m_iconName CONSTANT)
    Q_PROPERTY(QString category MEMBER m_category CONSTANT)
    Q_PROPERTY(QString stepName MEMBER m_stepName CONSTANT)
    Q_PROPERTY(QString stepInfo MEMBER m_stepInfo CONSTANT)
    Q_PROPERTY(bool isValid MEMBER m_isValid CONSTANT)

public:
    //! The type of the undecided info.
    static const QString C_undecidedType;

    //! The empty info: every text empty, not valid, no parent.
    DStepInfo();
    //! The undecided info: type "undecided", name "?", valid.
    explicit DStepInfo(QObject *parent);
    //! The info of \a step, from its "type", "label" and "info"; the empty info for a null step.
    DStepInfo(const DAbstractGui *step, QObject *parent);
    //! A copy of the six values, with the parent of \a other.
    DStepInfo(const DStepInfo &other);

    QString stepType() const { return m_stepType; }
    QString iconName() const { return m_iconName; }
    QString category() const { return m_category; }
    QString stepName() const { return m_stepName; }
    QString stepInfo() const { return m_stepInfo; }
    bool isValid() const { return m_isValid; }
    bool isUndecided() const;

private:
    void describeType(const QString &stepType);

    QString m_stepType;
    QString m_iconName;
    QString m_category;
    QString m_stepName;
    QString m_stepInfo;
    bool m_isValid = false;
};

//! "DStepInfo(type=…, ID=…, name=…, icon=…, category=…)", or "DStepInfo(null)".
SEQUENCERLIB_EXPORT QDebug operator<<(QDebug debug, const DStepInfo *info);
