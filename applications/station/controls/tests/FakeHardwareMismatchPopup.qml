import QtQuick 2.15

// Stands for the hardware-mismatch popup in the root page's tests.
Item {
    signal openConfigRequested(string objectId)
}
