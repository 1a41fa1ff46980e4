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


def run(module, args, json_output=True, versioned=True):
    """meridosa-cli with args (and --json): (exit status, document or None, standard error).
    A run that cannot start, or prints something else than a JSON object, fails the module;
    so does a versioned document (info, save, check, apply, ...) of another schema. memsw get
    and cv get print their values alone (versioned=False)."""
    cli = module.get_bin_path(module.params["meridosa_cli"], required=True)
    command = [cli] + args + (["--json"] if json_output else [])
    rc, out, err = module.run_command(command, environ_update={"LC_ALL": "C.UTF-8"})
    document = None
    if json_output and out.strip():
        try:
            document = json.loads(out)
        except ValueError:
            document = None
        if not isinstance(document, dict):
            module.fail_json(msg="meridosa-cli printed no JSON report", rc=rc, stdout=out,
                             stderr=err, cmd=command)
        if versioned and document.get("schema") != SCHEMA:
            module.fail_json(msg="meridosa-cli's report is of schema %r, this collection reads %d"
                             % (document.get("schema"), SCHEMA), rc=rc, report=document)
    return rc, document, err


def one_report(document):
    """The one printer report of an apply or check document; None when the document holds
    none, several, or one without its result and device."""
    printers = (document or {}).get("printers")
    if not isinstance(printers, list) or len(printers) != 1:
        return None
    report = printers[0]
    if not isinstance(report, dict) or not isinstance(report.get("result"), str) or \
            not isinstance(report.get("device"), str):
        return None
    return report


def cli_message(report, err):
    """What meridosa-cli said about a printer: its messages, or its standard error."""
    lines = []
    if report:
        lines += [str(m) for m in report.get("messages") or []]
    if not lines and err:
        lines = [line for line in err.splitlines() if line.strip()]
    return "; ".join(lines) if lines else "meridosa-cli gave no reason"


def diff_of(differences, device, src, report=None):
    """Differing items as Ansible's before/after diff: one line a key, printer then file; then
    the printer customization lines of the file last applied (as its record keeps them)
    against the file's, when they differ."""
    before = "".join("%s: %s\n" % (d.get("key"), "(not read)" if d.get("read") is None
                                   else d.get("read")) for d in differences)
    after = "".join("%s: %s\n" % (d.get("key"), d.get("expected")) for d in differences)
    report = report or {}
    last = report.get("last_applied")
    recorded = (last or {}).get("command_list")
    wanted = report.get("not_verifiable") or []
    if recorded is None:
        recorded_text = "command list: (no record of an applied file)\n"
    else:
        recorded_text = "".join("command list: %s\n" % line for line in recorded)
    wanted_text = "".join("command list: %s\n" % line for line in wanted)
    if recorded is None or recorded != wanted:
        before += recorded_text
        after += wanted_text
    return dict(before=before, after=after, before_header="printer %s" % device,
                after_header=src)
