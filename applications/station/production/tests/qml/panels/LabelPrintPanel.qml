StandInStepPanel { panelName: "LabelPrintPanel" }
