import QtQuick 2.15

// The base of every content page of the action-creation popup. A page
// fills its fields from currentAction in load(), and in saveAll() checks
// them, sets valid, reports an error text through sigErrorMsg() and puts
// the fields to write into actionProperties with updateProp(). The popup
// then writes them into the action: "label" as its label, every other
// field through setData(), and sends propertiesSaved().
FocusScope {
    id: root

    property var currentNode: null
    // The edited action; null while creating one.
    property var currentAction: null
    property bool isLastPage: true
    property int pageIndex: 0
    property int currentPage: 0
    property bool saveToEditor: true
    property bool isEditing: false

    // The fields the page has prepared for the action.
    readonly property var actionProperties: d.properties
    // The page's verdict on its fields, set by saveAll().
    readonly property bool valid: d.valid

    signal changePage(bool goForward)
    signal leavingPage(int index, bool goForward)
    signal sigErrorMsg(string message)
    signal propertiesSaved()
    signal keyPageUpPressed()
    signal keyPageDownPressed()
    signal keyEnterPressed()
    signal keyEscapePressed()

    // Fills the fields from currentAction; each page has its own.
    function load() {
    }

    // Checks the fields and prepares actionProperties; each page has its own.
    function saveAll() {
        setValid(true)
    }

    function updateProp(key, value) {
        var properties = Object.assign({}, d.properties)
        properties[key] = value
        d.properties = properties
    }

    // Forgets a field, and takes it out of the edited action at once.
    function removeProp(key) {
        if (d.properties.hasOwnProperty(key)) {
            var properties = Object.assign({}, d.properties)
            delete properties[key]
            d.properties = properties
        }
        if (currentAction)
            currentAction.removeData(key)
    }

    function clearProps() {
        d.properties = {}
    }

    function setValid(isValid) {
        d.valid = isValid
    }

    // Writes the prepared fields into `action` as the popup does: "label"
    // as its label, every other field through setData().
    function writeActionProperties(action) {
        if (!action)
            return
        var properties = d.properties
        for (var key in properties) {
            if (key === "label")
                action.label = properties[key]
            else
                action.setData(key, properties[key])
        }
    }

    function askChangingPage(goForward) {
        changePage(goForward)
    }

    focus: pageIndex === currentPage

    Keys.onPressed: {
        switch (event.key) {
        case Qt.Key_PageUp:
            event.accepted = true
            keyPageUpPressed()
            break
        case Qt.Key_PageDown:
            event.accepted = true
            keyPageDownPressed()
            break
        case Qt.Key_Enter:
        case Qt.Key_Return:
            event.accepted = true
            keyEnterPressed()
            break
        case Qt.Key_Escape:
        case Qt.Key_Cancel:
            event.accepted = true
            keyEscapePressed()
            break
        }
    }

    QtObject {
        id: d

        property var properties: ({})
        property bool valid: false
    }
}
