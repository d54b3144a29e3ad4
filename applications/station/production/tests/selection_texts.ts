<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The default English of the selection panels' texts, so that their tests read what an operator reads. -->
<TS version="2.1" language="en_GB">
<context>
    <name></name>
    <message id="ReworkComment_Comment_combo">
        <source>Repair comment for the report</source>
        <translation>Repair comment for the report</translation>
    </message>
    <message id="SelectReportPanel_Report_reference">
        <source>Report reference</source>
        <translation>Report reference</translation>
    </message>
    <message id="SelectSequencePanel_Back">
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message id="SelectSequencePanel_Continue">
        <source>Continue</source>
        <translation>Continue</translation>
    </message>
    <message id="SelectSequencePanel_ERROR__Sequence_already_done">
        <source>ERROR: Sequence already done</source>
        <translation>ERROR: Sequence already done</translation>
    </message>
    <message id="SelectSequencePanel_LaunchError_HalvoBusy">
        <source>HALVO Corvel is busy</source>
        <translation>HALVO Corvel is busy</translation>
    </message>
    <message id="SelectSequencePanel_LaunchError_HalvoNotProducing">
        <source>HALVO is not in production</source>
        <translation>HALVO is not in production</translation>
    </message>
    <message id="SelectSequencePanel_LaunchError_Internal">
        <source>Sequence launch failed (internal error)</source>
        <translation>Sequence launch failed (internal error)</translation>
    </message>
    <message id="SelectSequencePanel_LaunchError_JobNotPending">
        <source>No pending sequence found for this serial number</source>
        <translation>No pending sequence found for this serial number</translation>
    </message>
    <message id="SelectSequencePanel_LaunchError_SequenceAlreadyStarted">
        <source>This serial number is already in use with a pending sequence</source>
        <translation>This serial number is already in use with a pending sequence</translation>
    </message>
    <message id="SelectSequencePanel_LaunchError_SequenceFinished">
        <source>This serial number has already been used and completed</source>
        <translation>This serial number has already been used and completed</translation>
    </message>
    <message id="SelectSequencePanel_LaunchError_SequenceMissing">
        <source>Sequence not found</source>
        <translation>Sequence not found</translation>
    </message>
    <message id="SelectSequencePanel_LaunchError_SequencerNotAvailable">
        <source>Sequencer is not available</source>
        <translation>Sequencer is not available</translation>
    </message>
    <message id="SelectSequencePanel_LaunchError_SerialNotAvailable">
        <source>Serial number format is invalid</source>
        <translation>Serial number format is invalid</translation>
    </message>
    <message id="SelectSequencePanel_LaunchError_SerialNumberMissing">
        <source>Serial number is required</source>
        <translation>Serial number is required</translation>
    </message>
    <message id="SelectSequencePanel_LaunchError_Timeout">
        <source>Sequencer did not respond to the launch request</source>
        <translation>Sequencer did not respond to the launch request</translation>
    </message>
    <message id="SelectSequencePanel_LaunchError_ToolExpired">
        <source>One or more tool validity dates have expired</source>
        <translation>One or more tool validity dates have expired</translation>
    </message>
    <message id="SelectSequencePanel_LaunchError_ToolNotAvailable">
        <source>One or more required tools are not available</source>
        <translation>One or more required tools are not available</translation>
    </message>
    <message id="SelectSequencePanel_Loading___">
        <source>Loading...</source>
        <translation>Loading...</translation>
    </message>
    <message id="SelectSequencePanel_New">
        <source>New</source>
        <translation>New</translation>
    </message>
    <message id="SelectSequencePanel_Notes_Only">
        <source>Notes only</source>
        <translation>Notes only</translation>
    </message>
    <message id="SelectSequencePanel_Product_ID">
        <source>Product ID</source>
        <translation>Product ID</translation>
    </message>
    <message id="SelectSequencePanel_Reset">
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message id="SelectSequencePanel_Sequence_reference">
        <source>Sequence reference</source>
        <translation>Sequence reference</translation>
    </message>
    <message id="Sequencer_ERROR_Barecode_reader_returned_incorrect_data">
        <source>ERROR: Barecode reader returned incorrect data</source>
        <translation>ERROR: Barecode reader returned incorrect data</translation>
    </message>
    <message id="Sequencer_PreValidation_HalvoBusy">
        <source>The station is busy: try again in a moment</source>
        <translation>The station is busy: try again in a moment</translation>
    </message>
    <message id="Sequencer_PreValidation_NothingToReset">
        <source>There is no run to reset</source>
        <translation>There is no run to reset</translation>
    </message>
    <message id="Sequencer_PreValidation_SerialFormatInvalid">
        <source>The serial number does not match the format the sequence expects</source>
        <translation>The serial number does not match the format the sequence expects</translation>
    </message>
    <message id="Sequencer_PreValidation_SerialNotAvailable">
        <source>A run of this serial number is already finished</source>
        <translation>A run of this serial number is already finished</translation>
    </message>
    <message id="Sequencer_PreValidation_ToolExpired">
        <source>The validity of a tool of the sequence has expired</source>
        <translation>The validity of a tool of the sequence has expired</translation>
    </message>
    <message id="_Cancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="_Delete">
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message id="_Delete_also_associated_file">
        <source>Also delete the associated file</source>
        <translation>Also delete the associated file</translation>
    </message>
    <message id="_Delete_confirm_file">
        <source>Confirm the deletion of the following file:</source>
        <translation>Confirm the deletion of the following file:</translation>
    </message>
    <message id="_Delete_result_failed">
        <source>Failed to delete result '%1': %2</source>
        <translation>Failed to delete result '%1': %2</translation>
    </message>
    <message id="RunsListView_State_OK">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="RunsListView_State_NOK">
        <source>NOK</source>
        <translation>NOK</translation>
    </message>
    <message id="RunsListView_State_open">
        <source>Open</source>
        <translation>Open</translation>
    </message>
    <message id="RunsListView_Sequence">
        <source>Sequence</source>
        <translation>Sequence</translation>
    </message>
    <message id="RunsListView_Last_change">
        <source>Last change</source>
        <translation>Last change</translation>
    </message>
    <message id="RunsListView_State">
        <source>State</source>
        <translation>State</translation>
    </message>
</context>
</TS>
