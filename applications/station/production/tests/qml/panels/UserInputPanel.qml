StandInStepPanel { panelName: "UserInputPanel" }
