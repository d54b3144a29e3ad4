import QtQuick 2.15
import GraphKit 1.0 as Qan

Qan.NodeItem {
    noSuchProperty: 1
}
