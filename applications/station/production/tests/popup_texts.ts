<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The production popups' texts that the tests compare, in their default English. -->
<TS version="2.1" language="en_GB">
<context>
    <name></name>
    <message id="SelectSkipPannel_Current_action">
        <source>Current action</source>
        <translation>Current action</translation>
    </message>
    <message id="SelectSkipPannel_Current_step">
        <source>Current step</source>
        <translation>Current step</translation>
    </message>
    <message id="SelectSkipPannel_Current_sequence">
        <source>Current sequence</source>
        <translation>Current sequence</translation>
    </message>
    <message id="SelectSkipPannel_No_action_active_message">
        <source>No action is currently active on this step. Skip type has been set to 'Current step'.</source>
        <translation>No action is currently active on this step. Skip type has been set to 'Current step'.</translation>
    </message>
    <message id="NokCommentPannel_Enter_a_comment">
        <source>Enter a comment</source>
        <translation>Enter a comment</translation>
    </message>
    <message id="SelectSkipPannel_Skip_type">
        <source>Skip type</source>
        <translation>Skip type</translation>
    </message>
    <message id="SelectSkipPannel_Comment">
        <source>Comment</source>
        <translation>Comment</translation>
    </message>
    <message id="SelectSkipPannel_Skip">
        <source>Skip</source>
        <translation>Skip</translation>
    </message>
    <message id="SelectSkipPannel_Cancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="SelectSkipPannel_Skip_to_step">
        <source>Skip to step</source>
        <translation>Skip to step</translation>
    </message>
    <message id="SelectSkipPannel_Validate">
        <source>Validate</source>
        <translation>Validate</translation>
    </message>
    <message id="ReworkComment_Comment_combo">
        <source>Repair comment for the report</source>
        <translation>Repair comment for the report</translation>
    </message>
    <message id="NokCommentPannel_Continue">
        <source>Continue</source>
        <translation>Continue</translation>
    </message>
</context>
</TS>
