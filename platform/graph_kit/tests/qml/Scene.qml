import QtQuick 2.15
import GraphKit 1.0 as Qan

// A graph in its view, filling the window.
Qan.GraphView {
    objectName: "view"
    width: 800
    height: 600
    graph: Qan.Graph {
        objectName: "graph"
    }
}
