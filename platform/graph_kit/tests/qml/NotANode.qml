import QtQuick 2.15

// A delegate whose root is no node item.
Rectangle {
    width: 10
    height: 10
}
