# Shared by the meridosa.printers modules: the printer options, meridosa-cli run with --json,
# and its report turned into Ansible's terms. meridosa-cli decides everything; this only passes
# options on and reads the JSON (docs/meridosa-cli-json.md, schema 1).
from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json

# The options every module takes to reach its printer, as meridosa-cli takes them.
PRINTER_ARGS = dict(
    device=dict(type="path"),
    com=dict(type="int"),
    lan=dict(type="str"),
    baud=dict(type="int", choices=[2400, 4800, 9600, 19200, 38400]),
    parity=dict(type="str", choices=["n", "o", "e"]),
    bits=dict(type="int", choices=[7, 8]),
    flow=dict(type="str", choices=["dsr", "xon"]),
    timeout=dict(type="int"),
    retries=dict(type="int"),
    management=dict(type="bool", default=False),
    meridosa_cli=dict(type="path", default="meridosa-cli"),
)
PRINTER_EXCLUSIVE = [("device", "com", "lan")]
PRINTER_REQUIRED_ONE = [("device", "com", "lan")]

SCHEMA = 1


def printer_options(params):
    """The meridosa-cli options for the module's printer parameters."""
    args = []
    for name in ("device", "com", "lan", "baud", "parity", "bits", "flow", "timeout", "retries"):
        value = params.get(name)
        if value is not None:
            args += ["--" + name, str(value)]
    if params.get("management"):
        args.append("--management")
    return args


def run(module, args, json_output=True):
    """meridosa-cli with args (and --json): (exit status, document or None, standard error).
    A run that cannot start fails the module."""
    cli = module.get_bin_path(module.params["meridosa_cli"], required=True)
    command = [cli] + args + (["--json"] if json_output else [])
    rc, out, err = module.run_command(command, environ_update={"LC_ALL": "C.UTF-8"})
    document = None
    if json_output and out.strip():
        try:
            document = json.loads(out)
        except ValueError:
            module.fail_json(msg="meridosa-cli printed no JSON report", rc=rc, stdout=out,
                             stderr=err, cmd=command)
        if document.get("schema") != SCHEMA:
            module.fail_json(msg="meridosa-cli's report is of schema %r, this collection reads %d"
                             % (document.get("schema"), SCHEMA), rc=rc, report=document)
    return rc, document, err


def cli_message(report, err):
    """What meridosa-cli said about a printer: its messages, or its standard error."""
    lines = []
    if report:
        lines += report.get("messages") or []
    if not lines and err:
        lines = [line for line in err.splitlines() if line.strip()]
    return "; ".join(lines) if lines else "meridosa-cli gave no reason"


def diff_of(differences, device, src):
    """Differing items as Ansible's before/after diff: one line a key, printer then file."""
    before = "".join("%s: %s\n" % (d["key"], "(not read)" if d["read"] is None else d["read"])
                     for d in differences)
    after = "".join("%s: %s\n" % (d["key"], d["expected"]) for d in differences)
    return dict(before=before, after=after, before_header="printer %s" % device,
                after_header=src)
