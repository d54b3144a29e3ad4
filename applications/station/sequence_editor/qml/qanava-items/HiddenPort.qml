import QtQuick 2.15
import GraphKit 1.0 as Qan

// The ports of the sequence drawing: anchors of edges, never seen.
Qan.PortItem {
    width: 1
    height: 1
}
