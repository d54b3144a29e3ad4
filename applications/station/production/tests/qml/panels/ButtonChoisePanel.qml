StandInStepPanel { panelName: "ButtonChoisePanel" }
