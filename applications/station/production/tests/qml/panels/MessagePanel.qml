StandInStepPanel { panelName: "MessagePanel" }
