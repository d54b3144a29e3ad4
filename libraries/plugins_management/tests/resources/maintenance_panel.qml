import QtQuick 2.15
import "../../../applications/stationapp/gui/panels"

Item {
    property string name: "{OBJECT_NAME}"
    property string title: "Panel of {OBJECT_NAME}"
    property string objectId: "{OBJECT_ID}"
    property string reference: "{OBJECT_REFERENCE}"
}
