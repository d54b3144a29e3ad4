import QtQuick 2.15
import App 1.0
import Station.Controls 1.0
import "../widgets/text_args.js" as TextArgs

// Tells the user that the step texts still sized the old way are converted
// now; the one answer converts them for the media zone's height.
UiPopupChoices {
    id: root

    // The height of the media zone the texts are converted for; set by the page.
    property int mediaZoneHeightPx: 0
    // The sequence whose texts were last checked; empty at first.
    property string proposedForSequenceKey: ""

    signal migrationDone(int count)

    function showForCount(count) {
        //% "OK"
        show([qsTrId("LegacyTextSizeMigrationPopup_OK")],
             //% "The instructions text-size system has changed: the %1 step(s) of this sequence still using the old format are automatically converted to the new one. The sequence will need to be saved, and its version will change. Please check the presentation of every step."
             TextArgs.withArgs(qsTrId("LegacyTextSizeMigrationPopup_Info_message"), [count]),
             "", ["icon-ok"], 0, 0)
    }

    // Whichever way the popup is validated (its button or the station's
    // validate command), the texts are converted.
    onValidationClicked: function(choiceIndex) {
        migrationDone(editor.convertAllLegacyTextSizes(mediaZoneHeightPx))
    }
}
