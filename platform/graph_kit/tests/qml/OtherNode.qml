import QtQuick 2.15
import GraphKit 1.0 as Qan

Qan.NodeItem {
    objectName: "otherNode"
    width: 60
    height: 30
}
