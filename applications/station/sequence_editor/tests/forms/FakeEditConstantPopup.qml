import QtQuick 2.15
import QtQuick.Controls 2.15

// Stands for the variable popup in the variable chooser's test: adding
// goes into the real sequence, as the real popup does.
Popup {
    objectName: "fakeEditConstantPopup"

    signal sigAddedConstant(string name)

    function add(name, value) {
        sequence.addConstant(name, value)
        sigAddedConstant(name)
        close()
    }
}
