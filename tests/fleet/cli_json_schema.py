#!/usr/bin/env python3
"""Every command that prints JSON, run against emulated printers, validated against
docs/meridosa-cli.schema.json: info (plain and --management, a silent printer, a port that
does not open), save (written and not, a port that does not open), check (compliant, differs,
unreachable), apply (written, unchanged, stopped), and with --lan (inside tests/netns.sh only)
discover and inventory. The published schema lets later versions add fields within schema 1;
the output is also validated against a strict copy of it that allows no field it does not
describe, and every field it describes is explained in docs/meridosa-cli-json.md.

The commands fall into two parts, each on printers of its own: identity (discover, inventory,
info, save) and fleet (check and apply). Steps on different printers run side by side, since
the printers' fixed waits make a LAN command take half a minute. With --part only that part
runs; each LAN part needs a namespace of its own, where discover finds exactly its printers.

Usage: cli_json_schema.py MERIDOSA_CLI VKM260_SIM SCHEMA [--lan] [--part identity|fleet]"""
import concurrent.futures
import json
import os
import sys
import threading
import time

import jsonschema

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fleet  # noqa: E402


def strict(schema):
    """The schema with no field allowed that it does not describe: what this version prints.
    Its root only chooses the command's shape: each shape in $defs is made strict."""
    return dict(schema, **{"$defs": strict_shapes(schema["$defs"])})


def strict_shapes(schema):
    if isinstance(schema, dict):
        copy = {k: strict_shapes(v) for k, v in schema.items()}
        if "properties" in copy and copy.get("type") == "object":
            copy["additionalProperties"] = False
        return copy
    if isinstance(schema, list):
        return [strict_shapes(v) for v in schema]
    return schema


def field_names(schema, names=None):
    """Every field name the schema describes."""
    names = set() if names is None else names
    if isinstance(schema, dict):
        names.update(schema.get("properties", {}).keys())
        for value in schema.values():
            field_names(value, names)
    elif isinstance(schema, list):
        for value in schema:
            field_names(value, names)
    return names


def check_documented(schema, document_path):
    """Each field the schema describes is named (in backticks) in the document."""
    with open(document_path) as f:
        text = f.read()
    missing = sorted(n for n in field_names(schema) if "`%s`" % n not in text)
    if missing:
        raise AssertionError("%s does not explain: %s" % (document_path, ", ".join(missing)))


class Checker:
    """Runs meridosa-cli with --json and validates what it printed."""

    def __init__(self, cli, schema, workspace):
        self.cli = cli
        self.workspace = workspace
        self.validator = jsonschema.Draft202012Validator(
            strict(schema), format_checker=jsonschema.Draft202012Validator.FORMAT_CHECKER)
        self.checked = []
        self._lock = threading.Lock()

    def valid(self, command, args, status, expect_status=None, expect=None):
        started = time.monotonic()
        got, document, err = fleet.run_json(self.cli, args, self.workspace)
        seconds = time.monotonic() - started
        errors = sorted(self.validator.iter_errors(document), key=lambda e: list(e.path))
        if errors:
            raise AssertionError("%s: %s\n%s" % (command, errors[0].message, json.dumps(document)))
        if document.get("command") != command:
            raise AssertionError("%s: command is %r" % (command, document.get("command")))
        if expect_status is not None and got != expect_status:
            raise AssertionError("%s %s: status %d, expected %d\n%s\n%s" %
                                 (command, args, got, expect_status, json.dumps(document), err))
        if expect is not None:
            expect(document)
        with self._lock:
            self.checked.append("%s: %s (%.1f s)" % (command, status, seconds))
        return document


def at_once(*steps):
    """Runs the steps side by side (each on printers of its own); the first failure is
    raised."""
    with concurrent.futures.ThreadPoolExecutor(len(steps)) as pool:
        for future in [pool.submit(step) for step in steps]:
            future.result()


def results(*wanted):
    def check(document):
        got = [p["result"] for p in document["printers"]]
        if got != list(wanted):
            raise AssertionError("results %r, expected %r" % (got, list(wanted)))
    return check


def identity(c, sim, lan, emulators):
    one, two = emulators.start(2, 430001, 30)
    if lan:
        def found(d):
            if len(d["printers"]) != 2:
                raise AssertionError("discover found %r" % d)

        def inventoried(d):
            serials = sorted(p["serial_no"] for p in d["printers"])
            if serials != ["0000430001", "0000430002"]:
                raise AssertionError("inventory: %r" % d)
        c.valid("discover", ["discover"], "two printers", 0, found)
        c.valid("inventory", ["inventory"], "two printers", 0, inventoried)
    saved = os.path.join(c.workspace.path, "saved.cvf")

    def read_and_save():
        c.valid("info", ["info"] + one.options(), "read", 0)
        c.valid("save", ["save", saved] + one.options(), "written", 0)

    def silent_printer():
        silent = emulators.add(fleet.Emulator(sim, "0000439999", extra=["--silent"]))
        c.valid("info", ["info"] + silent.options(), "no replies", 1)

        def not_written(d):
            if d["written"] or "MemSW1" not in d["not_read"]:
                raise AssertionError("save: %r" % d)
        target = os.path.join(c.workspace.path, "silent.cvf")
        c.valid("save", ["save", target] + silent.options(), "not written", None, not_written)

    def port_not_opened():
        missing = ["--device", os.path.join(c.workspace.path, "no-such-tty")]

        def said(d):
            if "no-such-tty" not in d.get("error", "") or "COM port" in d["error"] or \
                    any(d[k] is not None for k in ("model_id", "serial_no")):
                raise AssertionError("not opened: %r" % d)
        c.valid("info", ["info"] + missing, "port not opened", 1, said)
        def nothing_written(d):
            if d["written"] or "no-such-tty" not in d.get("error", ""):
                raise AssertionError("save, not opened: %r" % d)
        c.valid("save", ["save", os.path.join(c.workspace.path, "x.cvf")] + missing,
                "port not opened", 1, nothing_written)

    steps = [read_and_save, lambda: c.valid("info", ["info", "--management"] + two.options(),
                                            "management", 0)]
    if not lan:
        steps += [silent_printer, port_not_opened]
    at_once(*steps)


def fleet_part(c, sim, lan, emulators):
    # Three printers written, one left as it was, one stopped after the first check.
    first, second, third, fresh, stopped = emulators.start(5, 430011, 40)
    cvf = c.workspace.cvf
    written = first.options() + second.options() + third.options()
    at_once(
        lambda: c.valid("check", ["check", cvf] + fresh.options() + stopped.options(), "differs",
                        1, results("differs", "differs")),
        lambda: c.valid("apply", ["apply", cvf, "--verify", "--skip-compliant"] + written,
                        "written", 0, results("completed", "completed", "completed")))
    stopped.stop()
    at_once(
        lambda: c.valid("check", ["check", cvf] + first.options(), "compliant", 0,
                        results("compliant")),
        lambda: c.valid("apply", ["apply", cvf, "--skip-compliant"] + second.options(),
                        "unchanged", 0, results("unchanged")),
        lambda: c.valid("check", ["check", cvf] + third.options() + stopped.options(),
                        "unreachable", 1, results("compliant", "unreachable")),
        lambda: c.valid("apply", ["apply", cvf] + stopped.options(), "stopped", 1,
                        results("stopped")))


PARTS = {"identity": identity, "fleet": fleet_part}


class Emulators:
    """The emulators of a run, stopped at its end; LAN ones on 127.0.0.<base + i>."""

    def __init__(self, sim, lan):
        self.sim = sim
        self.lan = lan
        self.all = []
        self._lock = threading.Lock()

    def start(self, count, first_serial, lan_base):
        started = fleet.start_emulators(self.sim, count, first_serial,
                                        lan_base if self.lan else None)
        with self._lock:
            self.all += started
        return started

    def add(self, emulator):
        with self._lock:
            self.all.append(emulator)
        return emulator


def main():
    cli, sim, schema_path = sys.argv[1:4]
    rest = sys.argv[4:]
    lan = "--lan" in rest
    parts = [rest[rest.index("--part") + 1]] if "--part" in rest else list(PARTS)
    if lan and not fleet.in_isolated_network():
        print("SKIP: multicast only inside an isolated network namespace (tests/netns.sh)")
        return 77
    if lan and len(parts) != 1:
        print("--lan runs one part per network namespace: give --part")
        return 2
    with open(schema_path) as f:
        schema = json.load(f)
    check_documented(schema, os.path.join(os.path.dirname(schema_path), "meridosa-cli-json.md"))
    workspace = fleet.Workspace()
    checker = Checker(cli, schema, workspace)
    emulators = Emulators(sim, lan)
    try:
        at_once(*[lambda run=PARTS[name]: run(checker, sim, lan, emulators) for name in parts])
    finally:
        fleet.stop_all(emulators.all)
        workspace.cleanup()
    for line in checker.checked:
        print("valid:", line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
