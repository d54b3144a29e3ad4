.pragma library

// A sequence as the station names it to a person: its reference and its
// name ("J1 – door"), or the reference alone when it has no name.
function text(reference, name) {
    var ref = reference === undefined || reference === null ? "" : String(reference)
    var title = name === undefined || name === null ? "" : String(name)
    if (ref === "")
        return title
    return title !== "" ? ref + " – " + title : ref
}

// The edit statuses' words by their letters, from the station's data
// singleton (its status model and the keys of the model's entries); none
// without it.
function statusWords(appData) {
    var words = {}
    var statuses = appData ? appData.getSequenceStatusModel() : []
    for (var i = 0; statuses && i < statuses.length; ++i)
        words[statuses[i][appData.C_ModelKeyTag]] = statuses[i][appData.C_ModelKeyName]
    return words
}

// An edit status as a word, or its letter when the station has no word for it.
function statusText(words, letter) {
    return words && words[letter] !== undefined ? String(words[letter]) : letter
}
