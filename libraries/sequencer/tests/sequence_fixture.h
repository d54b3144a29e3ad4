#pragma once

#include <sequencer/model/graph.h>
#include <sequencer/model/node_info.h>
#include <sequencer/model/sequence.h>
#include <sequencer/model/workspace_properties.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <map>
#include <memory>
#include <string>

// Sequences built in memory as the editor builds them, and archives looked
// at from outside through Debian's python3 and its zipfile module.
namespace SequenceFixture {

//! Runs \a script with /usr/bin/python3 and \a arguments; whether it succeeded, with its standard output.
inline bool python(const QString &script, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), QStringList { QStringLiteral("-c"), script } + arguments);
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning().noquote() << "python3 failed:" << process.readAllStandardError();
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

//! {"entries": [[name, compress_type], …], "gapIsZero": …, "keysSorted": …, "json": <sequence.json>} of the archive at \a path.
inline QJsonObject inspectArchive(const QString &path)
{
    QByteArray output;
    python(QStringLiteral(R"(
import json, sys, zipfile
with open(sys.argv[1], 'rb') as f:
    head = f.read(65537)
order = []
def pairs(items):
    keys = [k for k, _ in items]
    order.append(keys == sorted(keys))
    return dict(items)
with zipfile.ZipFile(sys.argv[1]) as z:
    entries = [[i.filename, i.compress_type] for i in z.infolist()]
    names = z.namelist()
    doc = json.loads(z.read('sequence.json'), object_pairs_hook=pairs) if 'sequence.json' in names else None
print(json.dumps({'entries': entries, 'gapIsZero': len(head) == 65537 and head == bytes(65537),
                  'keysSorted': bool(order) and all(order), 'json': doc}))
)"),
        { path }, &output);
    return QJsonDocument::fromJson(output).object();
}

//! Writes an archive at \a path with the entries of \a entries (name → content) in their order.
inline bool writeArchive(const QString &path, const QJsonArray &entries)
{
    return python(QStringLiteral(R"(
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for name, content in json.loads(sys.argv[2]):
        z.writestr(name, content)
)"),
        { path, QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact)) });
}

//! Sets "minorVersion" of the general object inside the archive at \a path.
inline bool setArchivedMinorVersion(const QString &path, int minor)
{
    return python(QStringLiteral(R"(
import json, sys, zipfile
src = sys.argv[1]
with zipfile.ZipFile(src) as z:
    items = [(i, z.read(i.filename)) for i in z.infolist()]
with zipfile.ZipFile(src, 'w') as z:
    for info, data in items:
        if info.filename == 'sequence.json':
            doc = json.loads(data)
            doc[0]['minorVersion'] = int(sys.argv[2])
            data = json.dumps(doc, indent=4).encode()
        z.writestr(info, data)
)"),
        { path, QString::number(minor) });
}

//! The graph, the editor nodes and the workspace of one edited sequence.
struct EditedSequence
{
    Graph graph { 1000 };
    QMap<std::string, NodeInfo *> nodes;
    WorkspaceProperties workspace;

    EditedSequence()
    {
        workspace.steps.insert(QStringLiteral("tightening"), QUuid(QStringLiteral("{5e1f0c2a-3b4d-4e6f-8a9b-0c1d2e3f4a5b}")));
    }
    ~EditedSequence() { qDeleteAll(nodes); }
    EditedSequence(const EditedSequence &) = delete;
    EditedSequence &operator=(const EditedSequence &) = delete;

    NodeInfo *add(Sequence &sequence, const QString &id, const QString &type, const QString &label)
    {
        auto *node = new NodeInfo(id, type, label, &sequence, nullptr);
        nodes.insert(id.toStdString(), node);
        graph.addVertex(id.toUtf8());
        return node;
    }
    NodeInfo *node(const QString &id) const { return nodes.value(id.toStdString()); }
    void link(const QString &from, const QString &to, int port = 0) { graph.insertEdge(from.toUtf8(), to.toUtf8(), port); }

    //! "link in" → tightening T1 with two actions → "link out".
    void buildChain(Sequence &sequence)
    {
        add(sequence, QStringLiteral("{in}"), QStringLiteral("link in"), QStringLiteral("start"));
        NodeInfo *t1 = add(sequence, QStringLiteral("{t1}"), QStringLiteral("tightening"), QStringLiteral("T1"));
        add(sequence, QStringLiteral("{out}"), QStringLiteral("link out"), QStringLiteral("end"));
        t1->createAction(QVariantMap { { QStringLiteral("label"), QStringLiteral("A-1") } });
        t1->createAction(QVariantMap { { QStringLiteral("label"), QStringLiteral("A-2") } });
        link(QStringLiteral("{in}"), QStringLiteral("{t1}"));
        link(QStringLiteral("{t1}"), QStringLiteral("{out}"));
    }

    //! A new project of \a directory named \a id / \a label holding the chain.
    void newChain(Sequence &sequence, const QString &directory, const QString &id, const QString &label)
    {
        sequence.newProject(directory);
        sequence.setId(id);
        sequence.setLabel(label);
        buildChain(sequence);
    }

    bool save(Sequence &sequence, bool generateZip = true)
    {
        return sequence.saveFile(graph, nodes, workspace, QString(), generateZip);
    }
};

} // namespace SequenceFixture
