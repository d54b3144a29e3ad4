/*
 * Turns the JSON sections of the selected element into tree rows and carries a row's edit back
 * into that element. Filling runs section by section: each shown parameter gives a header row, and
 * its value or values become rows below it. A value row keeps its header's id as parent id, and an
 * edit relies on finding that id in the entry it receives to address the element. The target of an
 * edit is whichever element is current at that moment, so the trees and the selection must belong
 * together.
 */
#include <station/workplace/topology/topology_graph.h>

#include <station/workplace/topology/json_entry.h>
#include <station/workplace/topology/topology_graph_p.h>
#include <station/workplace/topology/topology_log.h>
#include <station/workplace/topology/tree_item.h>

#include <utilities/configuration/element.h>
#include <station/workplace/workspace/workspace.h>

#include <QtMath>

using namespace TopologyEditor;

namespace {

//! The key of a shown parameter that has no name, in the station's language.
QString unnamedParameterKey()
{
    const char *const id = "TopologyGraph_Un_named_parameter";
    //% "Un-named parameter"
    const QString key = qtTrId("TopologyGraph_Un_named_parameter");
    // Without a language file the identifier comes back as it is.
    return key == QLatin1String(id) ? QStringLiteral("Un-named parameter") : key;
}

} // namespace

void ParameterTrees::clear()
{
    d.channelsTree.clear();
    d.parametersTree.clear();
    d.presetsTree.clear();
}

void ParameterTrees::fill(const QSharedPointer<Element> &element)
{
    // A section the element lacks is not an array, so it adds no rows. The empty suffix leaves the
    // names as they are stored.
    loadParameters(element->configuration.value(c_channels), d.channelsTree.rootItem(),
                   &d.channelsTree, QString());
    loadParameters(element->configuration.value(c_parameters), d.parametersTree.rootItem(),
                   &d.parametersTree, QString());
    loadParameters(element->configuration.value(c_presets), d.presetsTree.rootItem(),
                   &d.presetsTree, QString());
    d.channelsTree.updateLayout();
    d.parametersTree.updateLayout();
    d.presetsTree.updateLayout();
}

void ParameterTrees::loadParameters(const QJsonValue &section, TreeItem *parentItem, TreeModel *model,
                                    const QString &suffix)
{
    if (!model) {
        TOPOLOGY_LOG(critical) << "TopologyGraph::loadParameters: TreeModel pointer is null";
        return;
    }
    if (!section.isArray())
        return;
    for (const QJsonValue &element : section.toArray()) {
        const QJsonObject parameter = element.toObject();
        if (!TopologyGraph::isObjectPublic(parameter))
            continue;
        // The test is for the presence of a name, not its content: an empty name stays empty apart
        // from the suffix, and the fallback text gets no suffix.
        const QString key = parameter.contains(c_name) ? parameter.value(c_name).toString() + suffix
                                                        : unnamedParameterKey();
        JsonEntry header(key, QVariant(), QJsonValue::Array);
        header.setId(parameter.value(c_id).toString());
        auto *headerItem = new TreeItem(QVariant::fromValue(header));
        model->addItem(parentItem, headerItem);

        // A parameter without a value keeps its header row, with nothing under it.
        if (!parameter.contains(c_value))
            continue;
        const QJsonValue value = parameter.value(c_value);
        // An array holds sub-parameters, each filtered by its own visibility: id "7" with a public
        // "a" and a hidden "b" gives one row, "a", with parent id "7". A plain value makes the
        // parameter its own value row, so id and parent id are both "7".
        if (value.isArray()) {
            for (const QJsonValue &sub : value.toArray()) {
                const QJsonObject subParameter = sub.toObject();
                if (TopologyGraph::isObjectPublic(subParameter))
                    loadObject(subParameter, headerItem, model, header.id());
            }
        } else {
            loadObject(parameter, headerItem, model, header.id());
        }
    }
}

void ParameterTrees::loadObject(const QJsonObject &object, TreeItem *parentItem, TreeModel *model,
                                const QString &parentId)
{
    if (!model) {
        TOPOLOGY_LOG(critical) << "TopologyGraph::loadObject: TreeModel pointer is null";
        return;
    }
    // Without an id an edit could not be matched to its parameter, so no row is made.
    if (!object.contains(c_id))
        return;
    const QString name = object.value(c_name).toString();
    JsonEntry entry(name, object.value(c_value).toVariant(), QJsonValue::Object);
    entry.setName(name);
    entry.setId(object.value(c_id).toString());
    entry.setComment(object.value(QStringLiteral("comment")).toString());
    entry.setVarType(object.value(QStringLiteral("varType")).toString());
    entry.setVisibility(object.value(QStringLiteral("visibility")).toString());
    entry.setParentId(parentId);
    model->addItem(parentItem, new TreeItem(QVariant::fromValue(entry)));
}

void ParameterTrees::editProperty(const QString &prop, const QModelIndex &index, const QJsonValue &val)
{
    QJsonObject object = val.toObject();
    // A number field that holds no number gives NaN, which the element file
    // would store as null: such an edit is refused whole.
    const QJsonValue value = object.value(c_value);
    // Only numbers are checked; texts, booleans and nulls pass through.
    if (value.isDouble() && !qIsFinite(value.toDouble())) {
        TOPOLOGY_LOG(critical) << "ERROR: editProperty: refused value that is not a finite number for" << prop;
        return;
    }

    TreeModel *tree = nullptr;
    if (prop == QLatin1String("channels"))
        tree = &d.channelsTree;
    else if (prop == QLatin1String("presets"))
        tree = &d.presetsTree;
    else if (prop == QLatin1String("parameters"))
        tree = &d.parametersTree;
    // The row keeps an entry, whose display value reads as text like every other row's.
    if (tree)
        tree->setData(index, QVariant::fromValue(JsonEntry::fromJson(object)));

    // Taken out only after the row has received the whole entry: the id serves to address the
    // parameter and is not part of the object handed to the element.
    const QString parentId = object.take(QStringLiteral("parentId")).toString();
    if (d.hasWorkspace()) {
        if (const QSharedPointer<Element> element = d.currentElement())
            element->setValueFromId(prop, parentId, object);
    }
    // Also sent when no element was found, but not after a refused edit.
    Q_EMIT d.q.sigSelectionChanged();
}
