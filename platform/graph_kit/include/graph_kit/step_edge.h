#pragma once

#include <graph_kit/graph_kit_global.h>
#include <graph_kit/qan_edge.h>

#include <QString>

class QQmlComponent;
class QQmlEngine;

/*!
 * A chain link of the sequence drawing: its item ("qrc:/qanava-items/
 * StepEdge.qml") takes a step tile dropped on it, and the editor inserts
 * the step after the edge's source step.
 */
class GRAPH_KIT_EXPORT StepEdge : public qan::Edge
{
    Q_OBJECT
    Q_PROPERTY(QString sourceUuid READ sourceUuid CONSTANT)
    Q_PROPERTY(int level READ level CONSTANT)

public:
    explicit StepEdge(QObject *parent = nullptr);
    ~StepEdge() override;

    //! The step-edge component of the process, built on first use in \a engine.
    static QQmlComponent *delegate(QQmlEngine &engine, QObject *parent = nullptr);

    //! The id of the step the edge leaves.
    QString sourceUuid() const { return m_sourceUuid; }
    void setSourceUuid(const QString &uuid);
    //! 0 for an edge that takes dropped steps.
    int level() const { return m_level; }
    void setLevel(int level);

private:
    QString m_sourceUuid;
    int m_level = 0;
};
