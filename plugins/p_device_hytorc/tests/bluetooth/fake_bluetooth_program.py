#!/usr/bin/python3
# Stands in for bluetoothctl, rfcomm, stdbuf and timeout in the tests; the
# folder it is copied to holds its answers ("answers.json") and the log of
# its calls ("calls.log", one JSON list per call: the program and its
# arguments). stdbuf and timeout run the command they wrap, as the real
# ones do, so that the fake bluetoothctl answers behind them.
import json
import os
import signal
import sys
import time

folder = os.path.dirname(os.path.abspath(__file__))
program = os.path.basename(sys.argv[0])
arguments = sys.argv[1:]
nested = os.environ.get("FAKE_BLUETOOTH_NESTED") == "1"

with open(os.path.join(folder, "calls.log"), "a") as log:
    log.write(json.dumps({"call": [program] + arguments, "nested": nested, "pid": os.getpid()}) + "\n")


def wrapped(words):
    # The command behind the wrapper's own options (and timeout's duration).
    rest = list(words)
    while rest and rest[0].startswith("-"):
        rest.pop(0)
    if program == "timeout" and rest:
        rest.pop(0)
    return rest


if program in ("stdbuf", "timeout"):
    command = wrapped(arguments)
    if not command:
        sys.exit(125)
    os.environ["FAKE_BLUETOOTH_NESTED"] = "1"
    try:
        os.execvp(command[0], command)
    except OSError:
        sys.exit(127)

# The sub-command names the answer: "bluetoothctl --timeout 10 scan on" is "bluetoothctl scan".
words = [word for word in arguments if not word.startswith("-")]
if program == "bluetoothctl" and "--timeout" in arguments:
    index = arguments.index("--timeout")
    words = [word for word in arguments[:index] + arguments[index + 2:] if not word.startswith("-")]
key = program + (" " + words[0] if words else "")

try:
    with open(os.path.join(folder, "answers.json")) as file:
        answers = json.load(file)
except (OSError, ValueError):
    answers = {}

counts_path = os.path.join(folder, "counts.json")
try:
    with open(counts_path) as file:
        counts = json.load(file)
except (OSError, ValueError):
    counts = {}
index = counts.get(key, 0)
counts[key] = index + 1
with open(counts_path, "w") as file:
    json.dump(counts, file)

# The answers of a key are used in turn; the last one stays.
series = answers.get(key, [])
answer = series[min(index, len(series) - 1)] if series else {}

if key == "rfcomm bind" and answers.get("bindCreates"):
    path = answers["bindCreates"]
    target = answers.get("bindLinksTo")
    if target:
        if os.path.lexists(path):
            os.remove(path)
        os.symlink(target, path)
    else:
        open(path, "a").close()

chunks = answer.get("chunks", [answer.get("output", "")])
for number, chunk in enumerate(chunks):
    if number:
        # Apart, so that the reader is likely to get them in two reads.
        time.sleep(0.2)
    sys.stdout.write(chunk)
    sys.stdout.flush()

if answer.get("crash"):
    os.kill(os.getpid(), signal.SIGSEGV)
if answer.get("hang"):
    while True:
        signal.pause()
sys.exit(answer.get("exitCode", 0))
