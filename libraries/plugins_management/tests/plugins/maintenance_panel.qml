import QtQuick 2.15
import "../../../applications/stationapp/gui/panels"

Item {
    objectName: "{OBJECT_NAME}"
    property string elementName: "{OBJECT_NAME}"
    property string elementId: "{OBJECT_ID}"
    property string elementReference: "{OBJECT_REFERENCE}"
}
