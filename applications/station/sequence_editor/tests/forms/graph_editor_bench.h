#pragma once

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class GuiEngine;
class NodeInfo;
class QQmlApplicationEngine;
class QQuickWindow;
class Sequence;
class SequenceGraph;

namespace FormsTest {

/*!
 * The forms' "editor" where their effect needs a step graph: every call is
 * passed on to a real sequence editor and recorded in calls (one map per
 * call: "name" and "args"), as FakeEditor records its own.
 */
class RecordingEditor : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList calls READ calls NOTIFY callsChanged)

public:
    explicit RecordingEditor(SequenceGraph &editor, QObject *parent = nullptr);

    QVariantList calls() const { return m_calls; }

    Q_INVOKABLE void checkProjectModified();
    Q_INVOKABLE QString getSelectedNodeUid();
    Q_INVOKABLE QObject *getSelectedStepInfo();
    Q_INVOKABLE void setSelectedStepInfoData(const QString &key, const QVariant &value);
    Q_INVOKABLE void setSelectedUsedTool(const QString &key, const QVariant &value);
    Q_INVOKABLE void removeSelectedStepInfoData(const QString &key);
    Q_INVOKABLE QVariantMap getAllSteps(const QString &stepType = QStringLiteral("all"));
    Q_INVOKABLE void addSwitch(const QString &from, const QString &to);
    Q_INVOKABLE void updateSwitch(const QString &uuid);
    Q_INVOKABLE void deleteSwitch(const QString &from, const QString &to);
    Q_INVOKABLE void clearSwitches(const QString &nodeUuid);
    Q_INVOKABLE void updateLinkout(const QString &uuid);
    Q_INVOKABLE QString checkRegex(const QString &pattern, const QString &testString);
    Q_INVOKABLE QString generateUuid();
    Q_INVOKABLE QString getUuidFromToolName(const QString &toolName);
    Q_INVOKABLE void addExternalLink(const QVariantMap &linkInfo);
    Q_INVOKABLE void deleteExternalLink(const QString &name);

    // What the test reads.
    Q_INVOKABLE void clearCalls();
    //! The calls named \a name, in order, each the list of its arguments.
    Q_INVOKABLE QVariantList callsNamed(const QString &name) const;
    Q_INVOKABLE int countOf(const QString &name) const;
    //! The names of the calls, in order.
    Q_INVOKABLE QStringList callNames() const;

Q_SIGNALS:
    void callsChanged();

private:
    void record(const QString &name, const QVariantList &args = QVariantList());

    SequenceGraph &m_editor;
    QVariantList m_calls;
};

/*!
 * A real sequence editor drawing into a graph view of its own ("bench"):
 * a new sequence of a throw-away sequences folder, steps dropped into it
 * as the graph's edges do, the selection made on the drawn graph, and the
 * step graph's links read back.
 */
class GraphEditorBench : public QObject
{
    Q_OBJECT

public:
    explicit GraphEditorBench(QObject *glyphFont, QObject *parent = nullptr);
    ~GraphEditorBench() override;

    //! The forms' "editor".
    RecordingEditor *recordingEditor() const { return m_recorder.get(); }
    //! The forms' "sequence": the editor's own.
    QObject *sequence() const;

    //! Opens the graph view and starts a new sequence in it; false when the view did not show.
    Q_INVOKABLE bool newSequence();
    //! Drops a step of \a type on the edge leaving \a afterId; the new step's id, empty when none was made.
    Q_INVOKABLE QString addStep(const QString &afterId, const QString &type);
    //! Selects the drawn step \a id as a click would; false when it is not drawn.
    Q_INVOKABLE bool select(const QString &id);
    //! The record of step \a id, or null.
    Q_INVOKABLE QObject *record(const QString &id) const;
    //! The links leaving \a id in the step graph, as "<port>:<target>", sorted.
    Q_INVOKABLE QStringList links(const QString &id) const;
    //! The targets of the switch branches (port 1) leaving \a id, sorted; duplicates kept.
    Q_INVOKABLE QStringList branchTargets(const QString &id) const;
    //! The links of step \a id as the sequence file would store them, as "<port>:<target>", sorted.
    Q_INVOKABLE QStringList savedLinks(const QString &id) const;
    //! The step following \a id on the chain (port 0), empty at the end.
    Q_INVOKABLE QString next(const QString &id) const;

private:
    bool openView();

    QObject *m_glyphFont;
    QTemporaryDir m_sequencesDirectory;
    std::unique_ptr<SequenceGraph> m_editor;
    std::unique_ptr<RecordingEditor> m_recorder;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<GuiEngine> m_guiEngine;
};

} // namespace FormsTest
