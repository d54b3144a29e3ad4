StandInStepPanel { panelName: "ExternalDataPannel" }
