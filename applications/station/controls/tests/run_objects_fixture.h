#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace StationQmlTest {

// Makes the sequencer's real run objects for the production delegates'
// tests ("runObjects"): an action from its map of the sequence file, a
// tool with its field definitions, and the status and field changes a run
// would make. Nothing runs: the objects have no sequencer and no bus.
class RunObjectsFixture : public QObject
{
    Q_OBJECT

public:
    explicit RunObjectsFixture(QObject *parent = nullptr);

    // A DGuiAction of \a action ("label", "info", "x", "y", "size", "color" …), owned by the fixture.
    Q_INVOKABLE QObject *createAction(const QVariantMap &action, int index = 0);
    // Applies \a status (a DAbstractGui status value) to an action.
    Q_INVOKABLE void setStatus(QObject *guiObject, int status);
    // A DGuiTool named \a name whose fields are \a fieldDefinitions, owned by the fixture.
    Q_INVOKABLE QObject *createTool(const QString &name, const QVariantList &fieldDefinitions);
    // Sets \a key of the field \a fieldId of \a tool; false when refused.
    Q_INVOKABLE bool updateField(QObject *tool, const QString &fieldId, const QString &key, const QVariant &value);
};

} // namespace StationQmlTest
