#!/usr/bin/python
# -*- coding: utf-8 -*-
# A VK-M260 brought to a customization file through meridosa-cli.
from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: customization
short_description: Bring a VK-M260 receipt printer to a customization file
description:
  - Writes a MERIDOSA customization file (C(.cvf)) into one printer with
    C(meridosa-cli apply --skip-compliant), which checks the printer first and writes only when
    it differs from the file or its last applied file was another one. Reports C(changed) only
    when something was written.
  - In check mode runs C(meridosa-cli check) instead, which writes nothing and takes the same
    decision as the real run, C(changed) when the printer's values differ, it has no applied
    record, its last applied file was another one, or its last run of this file did not
    complete. C(write_reason) says which.
  - With C(--diff), the differing memory switches and customized values as a before (printer)
    and after (file) diff, and the file's printer customization lines against those of the file
    last applied.
  - Before the file's command list is registered, the printer's power-on setting is returned
    to its initial state, so that going back to an older file leaves nothing of a newer one.
  - The printer customization list of the file (its power-on setting) cannot be read back from
    a printer; it is returned in C(not_verifiable), never counted as compliant.
  - Fails with meridosa-cli's message when the file cannot be read, the printer cannot be
    reached, is another model (unless C(allow_other_model)), its applied record is corrupt or
    cannot be written (nothing is written then), or it differs after writing.
version_added: "1.0.0"
author:
  - MERIDOSA developers
options:
  src:
    description:
      - The customization file on the managed host.
    type: path
    required: true
  verify:
    description:
      - Read the memory switches and customized values back after writing and fail when the
        printer holds anything else than the file (C(--verify)).
    type: bool
    default: true
  allow_other_model:
    description:
      - Go on when the printer does not answer as a VK-M260 (C(--yes)). Without it such a
        printer fails and nothing is written into it.
    type: bool
    default: false
  no_record:
    description:
      - Keep and read no applied record (C(--no-record)), for a printer that answers no serial
        number. Whether it is written is then decided by its values alone, and a printer whose
        last run was cut off or that got another file with the same values is taken as
        compliant.
    type: bool
    default: false
extends_documentation_fragment:
  - meridosa.printers.printer
  - ansible.builtin.action_common_attributes
attributes:
  check_mode:
    support: full
  diff_mode:
    support: full
  platform:
    platforms: posix
notes:
  - Each printer's last applied file is kept by meridosa-cli in
    C(~/.local/share/meridosa/applied/) of the user the task runs as (below root's home with
    C(become)), by the printer's model name and serial number. Run every play against a printer
    as the same user, or the records of one are not seen by the other.
seealso:
  - module: meridosa.printers.printer_info
"""

EXAMPLES = r"""
- name: The store's receipt printer set up as the chain's standard
  meridosa.printers.customization:
    src: /srv/meridosa/chain-2027.cvf
    device: /dev/ttyUSB0

- name: A LAN printer, compared only
  meridosa.printers.customization:
    src: /srv/meridosa/chain-2027.cvf
    lan: 192.0.2.41
  check_mode: true
  diff: true
"""

RETURN = r"""
result:
  description: >-
    meridosa-cli's result for the printer. check mode: compliant, differs, unreachable, not read.
    Otherwise: completed (written), unchanged (already compliant with this very file), stopped,
    differs, not recorded.
  returned: when meridosa-cli reported on the printer
  type: str
  sample: completed
written:
  description: Whether anything was written into the printer.
  returned: always
  type: bool
  sample: true
differences:
  description: >-
    The items that differed: in check mode those of the printer now; otherwise those found before
    writing, or after writing when the read-back failed. C(key), C(expected) (the file's value),
    C(read) (the printer's; null when not read).
  returned: always
  type: list
  elements: dict
  sample: [{"key": "MemSW2", "expected": "11010011", "read": "11010000"}]
not_verifiable:
  description: The file's printer customization lines, which a printer cannot report back.
  returned: always
  type: list
  elements: str
  sample: ["PCAlignment= Center"]
serial_no:
  description: The printer's serial number, as it answered.
  returned: when meridosa-cli reported on the printer
  type: str
  sample: "0000430001"
report:
  description: meridosa-cli's whole report on the printer (docs/meridosa-cli-json.md, schema 1).
  returned: when meridosa-cli reported on the printer
  type: dict
write_reason:
  description: >-
    Why the printer needed writing (values differ, no record, the last applied file was another
    one, the last run of this file did not complete); null when it held the file.
  returned: when meridosa-cli reported on the printer
  type: str
  sample: values differ
cli_status:
  description: >-
    meridosa-cli's exit status (not named rc: Ansible counts any non-zero rc as a failure, and
    check mode's status 1 for a printer that differs is no failure of the task).
  returned: always
  type: int
  sample: 0
"""

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.meridosa.printers.plugins.module_utils.meridosa_cli import (
    PRINTER_ARGS,
    PRINTER_EXCLUSIVE,
    PRINTER_REQUIRED_ONE,
    cli_message,
    diff_of,
    one_report,
    printer_options,
    run,
)


def main():
    argument_spec = dict(
        src=dict(type="path", required=True),
        verify=dict(type="bool", default=True),
        allow_other_model=dict(type="bool", default=False),
        no_record=dict(type="bool", default=False),
    )
    argument_spec.update(PRINTER_ARGS)
    module = AnsibleModule(argument_spec=argument_spec, supports_check_mode=True,
                           mutually_exclusive=PRINTER_EXCLUSIVE,
                           required_one_of=PRINTER_REQUIRED_ONE)
    params = module.params
    src = params["src"]
    args = [src] + printer_options(params)
    if params["allow_other_model"]:
        args.append("--yes")
    if params["no_record"]:
        args.append("--no-record")
    if module.check_mode:
        args = ["check"] + args
    else:
        args = ["apply"] + args + ["--skip-compliant"]
        if params["verify"]:
            args.append("--verify")

    rc, document, err = run(module, args)
    report = one_report(document)
    if report is None:
        module.fail_json(msg=cli_message(None, err), cli_status=rc, written=False, differences=[],
                         not_verifiable=[])
    result = report["result"]
    device = report["device"]
    outcome = dict(cli_status=rc, result=result, written=bool(report.get("written")),
                   serial_no=report.get("serial_no"), report=report,
                   write_reason=report.get("write_reason"),
                   not_verifiable=report.get("not_verifiable") or [])

    if module.check_mode:
        differences = report.get("differences") or []
        outcome["differences"] = differences
        if result not in ("compliant", "differs"):
            module.fail_json(msg="%s: %s: %s" % (device, result, cli_message(report, err)),
                             **outcome)
        changed = result == "differs"
    else:
        before = report.get("differences_before") or []
        outcome["differences"] = before
        if result == "differs":
            outcome["differences"] = report.get("differences") or []
            module.fail_json(
                msg="%s differs from %s after writing: %s" % (
                    device, src, ", ".join(d["key"] for d in outcome["differences"])),
                changed=outcome["written"], **outcome)
        if result not in ("completed", "unchanged"):
            module.fail_json(msg="%s: %s: %s" % (device, result, cli_message(report, err)),
                             changed=outcome["written"], **outcome)
        changed = outcome["written"]
        differences = before

    if module._diff and changed:
        outcome["diff"] = diff_of(differences, device, src, report)
    module.exit_json(changed=changed, **outcome)


if __name__ == "__main__":
    main()
