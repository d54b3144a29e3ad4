#pragma once

#include <sequencer/sequencerlib_global.h>

#include <QJsonObject>
#include <QStringList>

class NodeInfo;

/*!
 * \file
 * The members of a node object of "sequence.json" that depend on its step
 * type (a button-input step's "saveIn", a message's "timeout", a label
 * print's "labelParameters", …), and their conversions to and from the
 * node data of the editor node.
 *
 * The members go, member for member, to the step plug-ins that run the
 * steps, so their names and JSON types are a contract with them. Arrays
 * and objects are held in the node data as their JSON text.
 *
 * The members every node carries ("sequenceType" included on reading, the
 * "actions" of the action list, "tools", "mediaData", "wires") belong to
 * the sequence file format itself and are not handled here.
 */
namespace StepNodeKeys {

/*!
 * Writes the type-specific members of \a node into its node object
 * \a object. Appends the image files of a label print's layers to
 * \a referencedFiles, and gives a "message" node without action its
 * default action "OK". Members whose JSON text does not parse are left out.
 */
SEQUENCERLIB_EXPORT void writeStepMembers(NodeInfo &node, QJsonObject &object, QStringList &referencedFiles);

/*!
 * Reads the type-specific members of the node object \a object into the
 * node data of \a node. Storing "actions" text rebuilds the node's action
 * list from it. A type without own members is read with the members of
 * the input and output steps, and an "inputType" for types holding "Input".
 */
SEQUENCERLIB_EXPORT void readStepMembers(const QJsonObject &object, NodeInfo &node);

} // namespace StepNodeKeys
