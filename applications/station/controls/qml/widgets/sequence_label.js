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
