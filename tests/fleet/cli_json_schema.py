#!/usr/bin/env python3
"""Every command that prints JSON, run against emulated printers, validated against
docs/meridosa-cli.schema.json: info (plain and --management, a dead port), save (written and
not), check (compliant, differs, unreachable), apply (written, unchanged, stopped), and with
--lan (inside tests/netns.sh only) discover and inventory.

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


class Checker:
    """Runs meridosa-cli with --json and validates what it printed."""

    def __init__(self, cli, schema, workspace):
        self.cli = cli
        self.workspace = workspace
        self.validator = jsonschema.Draft202012Validator(
            schema, format_checker=jsonschema.Draft202012Validator.FORMAT_CHECKER)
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

    steps = [read_and_save, lambda: c.valid("info", ["info", "--management"] + two.options(),
                                            "management", 0)]
    if not lan:
        steps.append(silent_printer)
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
