import QtQuick 2.15

// One step of the production page's navigation row: the step's icon (or
// its name) in a rounded box over a shadow. A box without a valid step is
// an empty square of the same size.
Item {
    id: root
    objectName: "UiStepNavigationBox"

    // The shown step (DStepInfo).
    property var stepInfo: null
    property bool isCurrent: false
    property real boxSize: isCurrent ? Style.btBigSize : 0.7 * Style.btBigSize

    readonly property bool showContent: stepInfo !== null && stepInfo !== undefined && stepInfo.isValid
    readonly property string iconName: showContent ? stepInfo.iconName : ""
    readonly property string stepName: showContent ? stepInfo.stepName : ""
    readonly property string toolTipText: !showContent ? ""
                                          : stepInfo.stepInfo !== "" ? stepName + " - " + stepInfo.stepInfo
                                          : stepName

    width: boxSize
    height: boxSize

    Rectangle {
        objectName: "boxShadow"
        visible: root.showContent
        x: Style.buttonShadowXOffset
        y: Style.buttonShadowYOffset
        width: parent.width
        height: parent.height
        radius: background.radius
        color: Style.shadowColor
        opacity: 0.3
    }

    Rectangle {
        id: background
        objectName: "boxBackground"
        anchors.fill: parent
        visible: root.showContent
        radius: Style.baseHeight / 2
        color: Style.backgroundColor
        border.width: root.isCurrent ? 2 : 1
        border.color: root.isCurrent ? Style.velmarBleu : Style.foregroundColor

        UiGlyph {
            objectName: "boxGlyph"
            anchors.centerIn: parent
            height: 0.6 * parent.height
            visible: root.iconName !== ""
            name: root.iconName
            color: Style.getStepCaterogyColor(root.showContent ? root.stepInfo.category : "")
        }

        Text {
            objectName: "boxName"
            anchors.fill: parent
            anchors.margins: 2
            visible: root.iconName === ""
            text: root.stepName.toUpperCase()
            font.family: Style.fontFamily
            font.pixelSize: Math.max(1, root.height / 4)
            color: Style.foregroundColor
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
    }

    MouseArea {
        objectName: "boxMouseArea"
        anchors.fill: parent
        enabled: root.showContent && !root.isCurrent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
        onContainsMouseChanged: {
            if (containsMouse)
                tip.canShow()
            else
                tip.hideNow()
        }
    }

    UiToolTip {
        id: tip
        objectName: "boxToolTip"
        text: root.isCurrent ? "" : root.toolTipText
    }
}
