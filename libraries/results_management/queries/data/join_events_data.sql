SELECT
    "steps"."name" AS "step_name",
    "steps"."action_type" AS "action_type",
    "steps"."info" AS "step_info",
    "steps"."step_id" AS "step_id",
    "steps"."execution_mode" AS "step_execution_mode",
    "steps"."tools" AS "tools",
    "plugins"."plugin_id" AS "plugin_id",
    "plugins"."name" AS "plugin_name",
    "plugins"."description" AS "plugin_description",
    "step_exec"."step_exec_order" AS "step_exec_order",
    "step_exec"."next_step_exec_order" AS "next_step_exec_order",
    "step_exec"."status" AS "step_status",
    "step_exec"."comment" AS "step_comment",
    "actions"."name" AS "action_name",
    "actions"."action_id" AS "action_id",
    "actions"."json_data" AS "action_json_data",
    "steps_actions"."exec_order" AS "action_exec_order",
    "steps_actions"."status" AS "action_status",
    datetime("events"."datetime", 'localtime') AS "datetime",
    "events"."status" AS "status",
    "events"."screw_in_place" AS "screw_in_place",
    "events"."user_id" AS "user_id",
    "events"."kestrin_name" AS "kestrin_name",
    "events"."json_data" AS "event_json_data",
    "events"."binary_data" AS "event_binary_data",
    "events"."comment" AS "event_comment"
FROM "steps"
LEFT JOIN "plugins" ON "plugins"."plugin_id" = "steps"."plugin_id"
LEFT JOIN "step_exec" ON "step_exec"."step_id" = "steps"."step_id"
LEFT JOIN "actions" ON "actions"."step_id" = "steps"."step_id"
LEFT JOIN "steps_actions" ON "steps_actions"."action_id" = "actions"."action_id"
    AND "steps_actions"."step_exec_order" = "step_exec"."step_exec_order"
LEFT JOIN "events" ON "events"."action_id" = "actions"."action_id"
    AND "events"."step_exec_order" = "steps_actions"."step_exec_order"
WHERE "steps_actions"."step_exec_order" IS NOT NULL
    AND "steps_actions"."status" NOT IN ('PENDING', 'TODO', 'DISABLED')
ORDER BY "step_exec"."step_exec_order", "events"."datetime", "events"."id"
