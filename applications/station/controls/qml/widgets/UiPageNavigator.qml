import QtQuick 2.15

// The bar that pages through a document: first, previous, "number / count",
// next, last. It shows only when there is more than one page.
Row {
    id: root

    property int number: 1
    property int count: 0
    property real btSize: Style.btSmallSize
    readonly property bool isValid: count > 0 && number >= 1 && number <= count
    readonly property bool isFirst: number <= 1
    readonly property bool isLast: number >= count

    signal goToFirst()
    signal goToPrevious()
    signal goToNext()
    signal goToLast()

    visible: count > 1
    spacing: Style.baseWidth

    UiIconButton {
        objectName: "firstButton"
        width: root.btSize
        height: root.btSize
        iconName: "icon-to-start-alt"
        //% "First page"
        toolTip: qsTrId("UiPageNavigator_Go_to_first_page")
        enabled: !root.isFirst
        onClicked: root.goToFirst()
    }
    UiIconButton {
        objectName: "previousButton"
        width: root.btSize
        height: root.btSize
        iconName: "icon-to-start"
        //% "Previous page"
        toolTip: qsTrId("UiPageNavigator_Go_to_previous_page")
        enabled: !root.isFirst
        onClicked: root.goToPrevious()
    }
    Text {
        objectName: "pageText"
        anchors.verticalCenter: parent.verticalCenter
        text: root.number + " / " + root.count
        font: Style.fontH3
        color: Style.foregroundColor
    }
    UiIconButton {
        objectName: "nextButton"
        width: root.btSize
        height: root.btSize
        iconName: "icon-to-end"
        //% "Next page"
        toolTip: qsTrId("UiPageNavigator_Go_to_next_page")
        enabled: !root.isLast
        onClicked: root.goToNext()
    }
    UiIconButton {
        objectName: "lastButton"
        width: root.btSize
        height: root.btSize
        iconName: "icon-to-end-alt"
        //% "Last page"
        toolTip: qsTrId("UiPageNavigator_Go_to_last_page")
        enabled: !root.isLast
        onClicked: root.goToLast()
    }
}
