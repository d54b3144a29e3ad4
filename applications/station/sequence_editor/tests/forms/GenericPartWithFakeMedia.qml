import QtQuick 2.15
import "qrc:/view-sequence-editor/step-edition-parameters"

// The real generic part over the recording media section, for the step
// edition view's test.
GenericStepParameters {
    mediaSectionSource: Qt.resolvedUrl("FakeMediaSection.qml")
}
