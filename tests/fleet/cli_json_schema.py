#!/usr/bin/env python3
"""Every command that prints JSON, run against emulated printers, validated against
docs/meridosa-cli.schema.json: info (plain and --management, a dead port), save (written and
not), check (compliant, differs, unreachable), apply (written, unchanged, stopped), and with
--lan (inside tests/netns.sh only) discover and inventory.

Usage: cli_json_schema.py MERIDOSA_CLI VKM260_SIM SCHEMA [--lan]"""
import json
import os
import sys

import jsonschema

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fleet  # noqa: E402


def main():
    cli, sim, schema_path = sys.argv[1:4]
    lan = "--lan" in sys.argv[4:]
    if lan and not fleet.in_isolated_network():
        print("SKIP: multicast only inside an isolated network namespace (tests/netns.sh)")
        return 77
    with open(schema_path) as f:
        schema = json.load(f)
    validator = jsonschema.Draft202012Validator(
        schema, format_checker=jsonschema.Draft202012Validator.FORMAT_CHECKER)
    workspace = fleet.Workspace()
    checked = []

    def valid(command, args, status, expect_status=None, expect=None):
        got, document, err = fleet.run_json(cli, args, workspace)
        errors = sorted(validator.iter_errors(document), key=lambda e: list(e.path))
        if errors:
            raise AssertionError("%s: %s\n%s" % (command, errors[0].message, json.dumps(document)))
        if document.get("command") != command:
            raise AssertionError("%s: command is %r" % (command, document.get("command")))
        if expect_status is not None and got != expect_status:
            raise AssertionError("%s %s: status %d, expected %d\n%s\n%s" %
                                 (command, args, got, expect_status, json.dumps(document), err))
        if expect is not None:
            expect(document)
        checked.append("%s: %s (%.1f s)" % (command, status, fleet.run_cli.last_seconds))
        return document

    def results(*wanted):
        def check(document):
            got = [p["result"] for p in document["printers"]]
            if got != list(wanted):
                raise AssertionError("results %r, expected %r" % (got, list(wanted)))
        return check

    emulators = fleet.start_emulators(sim, 2, lan_base=30 if lan else None)
    try:
        one, two = emulators
        if lan:
            valid("discover", ["discover"], "two printers", 0,
                  lambda d: len(d["printers"]) == 2 or
                  (_ for _ in ()).throw(AssertionError("discover found %r" % d)))
            valid("inventory", ["inventory"], "two printers", 0,
                  lambda d: sorted(p["serial_no"] for p in d["printers"]) ==
                  ["0000430001", "0000430002"] or
                  (_ for _ in ()).throw(AssertionError("inventory: %r" % d)))
        valid("info", ["info"] + one.options(), "read", 0)
        valid("info", ["info", "--management"] + one.options(), "management", 0)
        saved = os.path.join(workspace.path, "saved.cvf")
        valid("save", ["save", saved] + one.options(), "written", 0)
        both = one.options() + two.options()
        valid("check", ["check", workspace.cvf] + both, "differs", 1, results("differs", "differs"))
        valid("apply", ["apply", workspace.cvf, "--verify", "--skip-compliant"] + one.options(),
              "written", 0, results("completed"))
        valid("check", ["check", workspace.cvf] + one.options(), "compliant", 0,
              results("compliant"))
        valid("apply", ["apply", workspace.cvf, "--skip-compliant"] + one.options(), "unchanged",
              0, results("unchanged"))
        two.stop()
        valid("check", ["check", workspace.cvf] + both, "unreachable", 1,
              results("compliant", "unreachable"))
        valid("apply", ["apply", workspace.cvf] + two.options(), "stopped", 1, results("stopped"))
        if not lan:
            silent = fleet.Emulator(sim, "0000439999", extra=["--silent"])
            emulators.append(silent)
            valid("info", ["info"] + silent.options(), "no replies", 1)
            valid("save", ["save", saved] + silent.options(), "not written", None,
                  lambda d: not d["written"] and "MemSW1" in d["not_read"] or
                  (_ for _ in ()).throw(AssertionError("save: %r" % d)))
    finally:
        fleet.stop_all(emulators)
        workspace.cleanup()
    for line in checked:
        print("valid:", line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
