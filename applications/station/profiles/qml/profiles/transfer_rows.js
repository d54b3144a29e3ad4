.pragma library

// Brings the rows of a transfer list in step with the manager's transfer
// status: rows keep their place and take their new status, names not yet
// shown are appended in locale order. A name seen twice keeps its last
// status. Rows are never removed here.
function update(rows, transfertStatus) {
    var statusByName = {}
    var names = []
    for (var id in transfertStatus) {
        var entry = transfertStatus[id]
        if (!entry || entry.name === undefined)
            continue
        var name = String(entry.name)
        if (!(name in statusByName))
            names.push(name)
        statusByName[name] = entry.status === undefined ? "" : String(entry.status)
    }
    for (var row = 0; row < rows.count; ++row) {
        var fileName = rows.get(row).fileName
        if (!(fileName in statusByName))
            continue
        if (rows.get(row).status !== statusByName[fileName])
            rows.setProperty(row, "status", statusByName[fileName])
        names.splice(names.indexOf(fileName), 1)
        delete statusByName[fileName]
    }
    names.sort(function(a, b) { return a.localeCompare(b) })
    for (var i = 0; i < names.length; ++i)
        rows.append({ "fileName": names[i], "status": statusByName[names[i]] })
}

// The ticked names of a choice list model (roles "name" and "checked").
function tickedNames(choices) {
    var names = []
    for (var row = 0; row < choices.count; ++row)
        if (choices.get(row).checked)
            names.push(choices.get(row).name)
    return names
}

// Whether any item of a choice list model is ticked.
function anyTicked(choices) {
    for (var row = 0; row < choices.count; ++row)
        if (choices.get(row).checked)
            return true
    return false
}

// Fills a choice list model with one unticked item per name. The profiles
// manager, when given, splits each sequence base name into its parts, which
// the rows keep as "reference", "title", "version" and "status" for the
// list to show; the name stays what is handed on.
function fill(choices, names, manager) {
    choices.clear()
    for (var i = 0; names && i < names.length; ++i) {
        var name = String(names[i])
        var parts = manager ? manager.sequenceNameParts(name) : null
        choices.append({ "name": name, "checked": false,
                         "reference": partText(parts, "sequenceId"), "title": partText(parts, "sequenceName"),
                         "version": partText(parts, "version"), "status": partText(parts, "status") })
    }
}

function partText(parts, key) {
    return parts && parts[key] !== undefined && parts[key] !== null ? String(parts[key]) : ""
}
