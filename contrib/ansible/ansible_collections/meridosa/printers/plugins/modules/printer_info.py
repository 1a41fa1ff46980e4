#!/usr/bin/python
# -*- coding: utf-8 -*-
# What a VK-M260 is and holds, read through meridosa-cli.
from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: printer_info
short_description: Read a VK-M260 receipt printer's identity, memory switches and values
description:
  - Reads the printer's identity with C(meridosa-cli info), its memory switches with
    C(meridosa-cli memsw get) and its customized values with C(meridosa-cli cv get), every one
    of them, also those that still hold their initial value. Writes nothing into the printer.
  - Returns them as C(printer); register the result to use it.
  - Fails with meridosa-cli's message when the printer cannot be reached or a value did not come
    back (a value is never returned that the printer did not give).
version_added: "1.0.0"
author:
  - MERIDOSA developers
extends_documentation_fragment:
  - meridosa.printers.printer
  - ansible.builtin.action_common_attributes
attributes:
  check_mode:
    support: full
  diff_mode:
    support: none
  platform:
    platforms: posix
seealso:
  - module: meridosa.printers.customization
"""

EXAMPLES = r"""
- name: What stands at the counter
  meridosa.printers.printer_info:
    device: /dev/ttyUSB0
  register: counter

- name: Its serial number and second memory switch
  ansible.builtin.debug:
    msg: "{{ counter.printer.identity.serial_no }}: {{ counter.printer.memory_switches.MemSW2 }}, {{ counter.printer.customized_values.CVSpeed.text }}"
"""

RETURN = r"""
printer:
  description: The printer as read.
  returned: success
  type: dict
  contains:
    identity:
      description: C(meridosa-cli info --json) without its C(schema) and C(command) fields.
      type: dict
      sample: {"model_id": "35h", "serial_no": "0000430001", "firmware_version": "1.03"}
    memory_switches:
      description: C(MemSW1) to C(MemSW4) as C(meridosa-cli memsw get --json) shows them, eight
        0/1 each, bit 1 first.
      type: dict
      sample: {"MemSW1": "00000000", "MemSW2": "11010000", "MemSW3": "00000000",
               "MemSW4": "00000000"}
    customized_values:
      description: Every customized value and serial condition as C(meridosa-cli cv get --json)
        shows it, by its key, its list index and its text as the Customized Value tab lists it.
      type: dict
      sample: {"CVSpeed": {"index": 8, "text": "Level 9"}}
"""

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.meridosa.printers.plugins.module_utils.meridosa_cli import (
    PRINTER_ARGS,
    PRINTER_EXCLUSIVE,
    PRINTER_REQUIRED_ONE,
    cli_message,
    printer_options,
    run,
)


def read(module, command, options, versioned=True):
    """One reading command's document without schema and command; fails the module when the
    printer was not reached or a value did not come back (null)."""
    rc, document, err = run(module, command + options, versioned=versioned)
    if document is None:
        module.fail_json(msg="%s: %s" % (" ".join(command), cli_message(None, err)), rc=rc)
    fields = {k: v for k, v in document.items() if k not in ("schema", "command")}
    not_read = sorted(k for k, v in fields.items() if v is None)
    if rc != 0 or not_read or "error" in fields:
        module.fail_json(msg="%s: %s" % (" ".join(command), "not read: " + ", ".join(not_read)
                                          if not_read else cli_message(None, err)),
                         rc=rc, read=fields)
    return fields


def main():
    module = AnsibleModule(argument_spec=dict(PRINTER_ARGS), supports_check_mode=True,
                           mutually_exclusive=PRINTER_EXCLUSIVE,
                           required_one_of=PRINTER_REQUIRED_ONE)
    options = printer_options(module.params)
    identity = read(module, ["info"], options)
    switches = read(module, ["memsw", "get"], options, versioned=False)
    values = read(module, ["cv", "get"], options, versioned=False)
    module.exit_json(changed=False, printer=dict(identity=identity, memory_switches=switches,
                                                 customized_values=values))


if __name__ == "__main__":
    main()
