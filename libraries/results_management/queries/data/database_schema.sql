DROP TABLE IF EXISTS "comments";
CREATE TABLE IF NOT EXISTS "comments" (
    "id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    "datetime" DATETIME NOT NULL,
    "user_id" VARCHAR NOT NULL,
    "origin" VARCHAR NOT NULL,
    "comment" TEXT NOT NULL
);

DROP TABLE IF EXISTS "events";
CREATE TABLE IF NOT EXISTS "events" (
    "id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    "step_exec_order" VARCHAR NOT NULL,
    "action_id" VARCHAR NOT NULL,
    "datetime" DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    "status" VARCHAR NOT NULL,
    "screw_in_place" TINYINT NOT NULL,
    "user_id" VARCHAR NOT NULL,
    "kestrin_name" VARCHAR NOT NULL,
    "json_data" TEXT,
    "binary_data" BLOB,
    "comment" TEXT,
    CHECK("status" IN ('NOK', 'OK', 'SKIP')),
    FOREIGN KEY("action_id") REFERENCES "actions",
    CONSTRAINT "events_step_exec_step_exec_order_fk" FOREIGN KEY("step_exec_order") REFERENCES "step_exec"
);

DROP TABLE IF EXISTS "steps_actions";
CREATE TABLE IF NOT EXISTS "steps_actions" (
    "step_exec_order" INTEGER NOT NULL,
    "action_id" VARCHAR NOT NULL,
    "exec_order" INTEGER NOT NULL,
    "status" VARCHAR NOT NULL DEFAULT 'PENDING' CHECK("status" IN ('PENDING','TODO','FAILED','DONE', 'SKIP', 'DISABLED')),
    "retriesLeft" INTEGER NOT NULL DEFAULT -1,
    "abstract" TEXT,
    PRIMARY KEY("step_exec_order","action_id","exec_order"),
    CONSTRAINT "steps_actions_actions_action_id_fk" FOREIGN KEY("action_id") REFERENCES "actions",
    CONSTRAINT "steps_actions_steps_exec_order_fk" FOREIGN KEY("step_exec_order") REFERENCES "step_exec"
);

DROP TABLE IF EXISTS "sequence_data";
CREATE TABLE IF NOT EXISTS "sequence_data" (
    "name" VARCHAR NOT NULL CONSTRAINT "sequence_data_pk" PRIMARY KEY,
    "value" TEXT,
    "visible" TINYINT NOT NULL DEFAULT 0
);

DROP TABLE IF EXISTS "units";
CREATE TABLE IF NOT EXISTS "units" (
    "type" VARCHAR NOT NULL CONSTRAINT "units_pk" PRIMARY KEY,
    "value" VARCHAR NOT NULL
);

DROP TABLE IF EXISTS "step_exec";
CREATE TABLE IF NOT EXISTS "step_exec" (
    "step_exec_order" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    "step_id" VARCHAR NOT NULL,
    "status" VARCHAR NOT NULL DEFAULT 'IN_PROGRESS',
    "comment" TEXT,
    "next_step_exec_order" INTEGER,
    CHECK("status" IN ('IN_PROGRESS','NOK','OK')),
    CONSTRAINT "step_exec_steps_next_step_id_fk" FOREIGN KEY("next_step_exec_order") REFERENCES "step_exec"("step_exec_order"),
    CONSTRAINT "step_exec_steps_step_id_fk" FOREIGN KEY("step_id") REFERENCES "steps"
);

DROP TABLE IF EXISTS "steps";
CREATE TABLE IF NOT EXISTS "steps" (
    "step_id" VARCHAR NOT NULL,
    "plugin_id" VARCHAR NOT NULL,
    "name" VARCHAR NOT NULL,
    "action_type" VARCHAR,
    "info" VARCHAR NOT NULL,
    "tools" VARCHAR,
    "execution_mode" VARCHAR NOT NULL DEFAULT 'NON_SEQUENTIAL' CHECK("execution_mode" IN ('NON_SEQUENTIAL','SEQUENTIAL')),
    CONSTRAINT "steps_plugins_plugin_id_fk" FOREIGN KEY("plugin_id") REFERENCES "plugins",
    PRIMARY KEY("step_id")
);

DROP TABLE IF EXISTS "plugins";
CREATE TABLE IF NOT EXISTS "plugins" (
    "plugin_id" VARCHAR NOT NULL CONSTRAINT "plugins_pk" PRIMARY KEY,
    "name" VARCHAR NOT NULL,
    "description" TEXT
);

DROP TABLE IF EXISTS "actions";
CREATE TABLE IF NOT EXISTS "actions" (
    "action_id" VARCHAR NOT NULL,
    "name" VARCHAR NOT NULL,
    "json_data" TEXT,
    "step_id" VARCHAR NOT NULL,
    CONSTRAINT "steps_actions_steps_id_fk" FOREIGN KEY("step_id") REFERENCES "steps",
    CONSTRAINT "actions_pk" PRIMARY KEY("action_id")
);

DROP TABLE IF EXISTS "sequence";
CREATE TABLE IF NOT EXISTS "sequence" (
    "id" INTEGER NOT NULL DEFAULT 1 PRIMARY KEY CHECK("id" = 1),
    "status" VARCHAR NOT NULL DEFAULT 'TODO' CHECK("status" IN ('TODO','IN_PROGRESS','FAILED','DONE'))
);
