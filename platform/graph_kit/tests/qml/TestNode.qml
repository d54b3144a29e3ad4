import QtQuick 2.15
import GraphKit 1.0 as Qan

// A node delegate that tells which component made it.
Qan.NodeItem {
    objectName: "testNode"
    width: 80
    height: 40
}
