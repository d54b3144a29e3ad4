#pragma once

#include <graph_kit/qan_node.h>

#include <QString>

class QQmlComponent;
class QQmlEngine;

/*!
 * A step of the sequence drawing: what its node item ("qrc:/qanava-items/
 * StepNode.qml") shows of the step record. Made from native code only,
 * through the graph's typed insertion.
 */
class StepNode : public qan::Node
{
    Q_OBJECT
    Q_PROPERTY(QString uuid READ uuid CONSTANT)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY sigStepNodeChanged)
    Q_PROPERTY(QString icon READ icon WRITE setIcon NOTIFY sigStepNodeChanged)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY sigStepNodeChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY sigStepNodeChanged)
    Q_PROPERTY(bool isMinimized READ isMinimized WRITE setMinimized NOTIFY sigStepNodeChanged)

public:
    explicit StepNode(QObject *parent = nullptr);
    ~StepNode() override;

    //! The step-node component of the process, built on first use in \a engine.
    static QQmlComponent *delegate(QQmlEngine &engine, QObject *parent = nullptr);

    QString uuid() const { return m_uuid; }
    //! Set once by the drawing, right after the node is made.
    void setUuid(const QString &uuid);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    //! A glyph name ("icon-…") or empty, in which case the item shows the title.
    QString icon() const { return m_icon; }
    void setIcon(const QString &icon);
    QString category() const { return m_category; }
    void setCategory(const QString &category);
    QString description() const { return m_description; }
    void setDescription(const QString &description);
    bool isMinimized() const { return m_isMinimized; }
    void setMinimized(bool minimized);
    bool isStartOrEndSeqStep() const { return m_isStartOrEndSeqStep; }
    void setIsStartOrEndSeqStep(bool startOrEnd);

    //! Sizes the item: 64 wide; 82 high for a minimised ordinary step, else 64.
    void setShape();

signals:
    void sigStepNodeChanged();

private:
    QString m_uuid;
    QString m_title;
    QString m_icon;
    QString m_category;
    QString m_description;
    bool m_isMinimized = false;
    bool m_isStartOrEndSeqStep = false;
};
