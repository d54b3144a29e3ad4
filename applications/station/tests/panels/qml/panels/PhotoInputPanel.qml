StandInStepPanel { panelName: "PhotoInputPanel" }
