StandInStepPanel { panelName: "ProductionStepPanel" }
