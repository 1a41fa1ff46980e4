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
  - Reads the printer's identity with C(meridosa-cli info) and its memory switches and
    customized values with C(meridosa-cli save) into a temporary customization file, which is
    removed afterwards. Writes nothing into the printer.
  - Returns them as C(printer) and as the fact C(meridosa_printer).
  - Fails with meridosa-cli's message when the printer cannot be reached or a value did not come
    back (a value is never returned that the printer did not give).
version_added: "1.0.0"
author:
  - MERIDOSA developers
requirements:
  - meridosa-cli on the managed host, which reaches the printer
options:
  device:
    description:
      - The printer's serial device. One of C(device), C(com) and C(lan).
    type: path
  com:
    description: The serial port COMn (1 to 8) as MERIDOSA.ini maps it.
    type: int
  lan:
    description: The IPv4 address of a LAN printer.
    type: str
  baud:
    description: Serial speed.
    type: int
    choices: [2400, 4800, 9600, 19200, 38400]
  parity:
    description: Serial parity.
    type: str
    choices: [n, o, e]
  bits:
    description: Serial data bits.
    type: int
    choices: [7, 8]
  flow:
    description: Serial flow control.
    type: str
    choices: [dsr, xon]
  timeout:
    description: Seconds one byte may take.
    type: int
  retries:
    description: How many failed sends are retried before the run gives up.
    type: int
  management:
    description: Management mode; adds maker, model name and checksum and the service values.
    type: bool
    default: false
  meridosa_cli:
    description: The meridosa-cli program, by name on the PATH or by path.
    type: path
    default: meridosa-cli
notes:
  - Supports check mode (it only reads).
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
    msg: "{{ counter.printer.identity.serial_no }}: {{ counter.printer.memory_switches.MemSW2 }}"
"""

RETURN = r"""
printer:
  description: The printer as read; also set as the fact C(meridosa_printer).
  returned: success
  type: dict
  contains:
    identity:
      description: C(meridosa-cli info --json) without its C(schema) and C(command) fields.
      type: dict
      sample: {"model_id": "35h", "serial_no": "0000430001", "firmware_version": "1.00"}
    memory_switches:
      description: C(MemSW1) to C(MemSW4), eight 0/1 each, bit 1 first.
      type: dict
      sample: {"MemSW1": "00000000", "MemSW2": "11010000", "MemSW3": "00000000",
               "MemSW4": "00000000"}
    customized_values:
      description: The customized values and serial conditions as a customization file keeps them.
      type: dict
      sample: {"CVSpeed": "9", "CVBaud": "19200"}
    customization_file:
      description: The customization file meridosa-cli wrote, as text; replaying it with
        M(meridosa.printers.customization) restores what was read.
      type: str
"""

import os
import tempfile

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.meridosa.printers.plugins.module_utils.meridosa_cli import (
    PRINTER_ARGS,
    PRINTER_EXCLUSIVE,
    PRINTER_REQUIRED_ONE,
    cli_message,
    printer_options,
    run,
)


def read_customization(path):
    """The key=value lines of a customization file: (switches, values, text)."""
    with open(path, "rb") as f:
        text = f.read().decode("cp932", errors="replace")
    switches, values = {}, {}
    for line in text.splitlines():
        key, equals, value = line.partition("=")
        key = key.strip()
        if not equals:
            continue
        if key.upper().startswith("MEMSW"):
            switches[key] = value.strip()
        elif key.upper().startswith("CV"):
            values[key] = value.strip()
    return switches, values, text


def main():
    module = AnsibleModule(argument_spec=dict(PRINTER_ARGS), supports_check_mode=True,
                           mutually_exclusive=PRINTER_EXCLUSIVE,
                           required_one_of=PRINTER_REQUIRED_ONE)
    options = printer_options(module.params)
    rc, identity, err = run(module, ["info"] + options)
    if rc != 0 or identity is None:
        module.fail_json(msg="info: " + cli_message(None, err), rc=rc, identity=identity)
    identity = {k: v for k, v in identity.items() if k not in ("schema", "command")}

    folder = tempfile.mkdtemp(prefix="meridosa-info-")
    path = os.path.join(folder, "printer.cvf")
    try:
        rc, saved, err = run(module, ["save", path] + options)
        if rc != 0 or not saved or not saved.get("written"):
            not_read = (saved or {}).get("not_read") or []
            module.fail_json(msg="save: " + (("not read: " + ", ".join(not_read)) if not_read
                                             else cli_message(None, err)), rc=rc)
        switches, values, text = read_customization(path)
    finally:
        if os.path.exists(path):
            os.remove(path)
        os.rmdir(folder)

    printer = dict(identity=identity, memory_switches=switches, customized_values=values,
                   customization_file=text)
    module.exit_json(changed=False, printer=printer, ansible_facts=dict(meridosa_printer=printer))


if __name__ == "__main__":
    main()
