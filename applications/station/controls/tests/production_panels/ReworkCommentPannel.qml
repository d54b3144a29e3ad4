import QtQuick 2.15

// Stands for a choice of the production screen's popup in the pages' tests.
Item {
    objectName: "ReworkCommentPannel"
    signal panelOkClicked()
    property bool isActive: false
    implicitWidth: 300
    implicitHeight: 200
}
