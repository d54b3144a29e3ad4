import QtQuick 2.15

Item {
    id: workplace

    property string workplaceName
    property bool enableDragX: true
    property real zoom: 1.0

    signal sigOnNodeClicked(var node)
}
