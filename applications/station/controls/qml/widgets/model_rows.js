.pragma library

// How the choosing widgets (combo box, picking list) read the rows of the
// many kinds of model the screens hand them. `modelType` tells the kind:
var ListOfMaps = 1          // JavaScript array of maps
var ListOfStrings = 2       // array of strings: the row is the string
var ListOfItems = 3         // list property of QML items
var ListOfObjects = 4       // list of QObjects
var SortFilterProxy = 5     // proxy over a model with getItem(row)
var ItemListModel = 6       // model with getItem(row)
var ListModel = 7           // QML ListModel, get(row)

// The number of rows, whatever the kind: arrays and object lists have a
// length, ListModel a count, item models a rowCount().
function count(model) {
    if (model === null || model === undefined)
        return 0
    if (typeof model === "number")
        return Math.max(0, model)
    if (model.length !== undefined)
        return model.length
    if (model.count !== undefined)
        return model.count
    if (typeof model.rowCount === "function")
        return model.rowCount()
    return 0
}

// The row at index as the model's kind reads it, or undefined when there
// is none. A proxy's row is read from its source model, through the
// proxy's own mapping, so that a sorted or filtered view gives the row the
// operator sees.
function row(model, modelType, index) {
    if (model === null || model === undefined || index < 0 || index >= count(model))
        return undefined
    switch (modelType) {
    case SortFilterProxy:
        if (!model.sourceModel || typeof model.sourceModel.getItem !== "function")
            return undefined
        return model.sourceModel.getItem(model.mapToSource(model.index(index, 0)).row)
    case ItemListModel:
        return typeof model.getItem === "function" ? model.getItem(index) : undefined
    case ListModel:
        return typeof model.get === "function" ? model.get(index) : undefined
    default:
        return model[index]
    }
}

// The member role of a row: the string itself for a string row, the
// member of an object row, undefined when the object lacks it.
function member(aRow, role) {
    if (typeof aRow === "string")
        return aRow
    if (aRow !== null && typeof aRow === "object" && role && aRow[role] !== undefined)
        return aRow[role]
    return undefined
}

function memberMissingWarning(roleKind, role) {
    return "WARNING : " + roleKind + " '" + role + "' is not in the item model"
}

// The text shown for the row at index: the string itself or its textRole
// member; otherwise "-", and the reason goes to log(line). `where` names
// the widget in the warnings, such as "in the combobox : " + objectName.
function rowText(model, modelType, index, textRole, where, log) {
    var aRow = row(model, modelType, index)
    if (aRow === undefined || aRow === null) {
        log("WARNING : Undefined item for index " + index + " " + where)
        return "-"
    }
    if (typeof aRow === "string")
        return aRow
    if (typeof aRow === "object") {
        var text = member(aRow, textRole)
        if (text === undefined) {
            log(memberMissingWarning("textRole", textRole))
            return "-"
        }
        return String(text)
    }
    log("WARNING : Unknown modelData type '" + typeof aRow + "' " + where)
    return "-"
}

// The valueRole member of the row at index (the string itself for a
// string row), or undefined.
function rowValue(model, modelType, index, valueRole) {
    return member(row(model, modelType, index), valueRole)
}

// The first row whose value is strictly equal to value, or -1.
function indexOfValue(model, modelType, valueRole, value) {
    var rows = count(model)
    for (var i = 0; i < rows; ++i) {
        if (rowValue(model, modelType, i, valueRole) === value)
            return i
    }
    return -1
}

// The kind of a model whose kind the owner does not say: a proxy has a
// source model, item-list models getItem(), ListModel get(); an array is
// read as strings when its first row is one, else as maps.
function guessModelType(model) {
    if (model === null || model === undefined)
        return ListOfMaps
    if (model.sourceModel !== undefined && model.sourceModel !== null)
        return SortFilterProxy
    if (typeof model.getItem === "function")
        return ItemListModel
    if (typeof model.get === "function")
        return ListModel
    if (model.length !== undefined && model.length > 0 && typeof model[0] === "string")
        return ListOfStrings
    return ListOfMaps
}
