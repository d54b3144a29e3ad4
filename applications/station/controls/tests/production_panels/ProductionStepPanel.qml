import QtQuick 2.15

// Stands for a step panel of the production screen in the pages' tests.
Item {
    objectName: "ProductionStepPanel"
    property var model: null
    property bool isActive: false
}
