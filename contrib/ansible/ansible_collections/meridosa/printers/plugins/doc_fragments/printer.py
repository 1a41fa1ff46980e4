# -*- coding: utf-8 -*-
# The options with which every meridosa.printers module reaches its printer.
from __future__ import absolute_import, division, print_function

__metaclass__ = type


class ModuleDocFragment(object):
    DOCUMENTATION = r"""
options:
  device:
    description:
      - The printer's serial device, for example C(/dev/ttyUSB0). One of C(device), C(com) and
        C(lan).
    type: path
  com:
    description:
      - The serial port COMn (1 to 8) as MERIDOSA.ini maps it.
    type: int
  lan:
    description:
      - The IPv4 address of a LAN printer (C(meridosa-cli discover) and C(inventory) list them).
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
    description: Serial flow control, DTR/DSR or XON/XOFF.
    type: str
    choices: [dsr, xon]
  timeout:
    description: Seconds one byte may take.
    type: int
  retries:
    description: How many failed sends are retried before the run gives up.
    type: int
  management:
    description:
      - Management mode; the service values are then read, written and compared too.
    type: bool
    default: false
  meridosa_cli:
    description: The meridosa-cli program, by name on the PATH or by path.
    type: path
    default: meridosa-cli
notes:
  - The module runs meridosa-cli as the task's user on the managed host, which must be allowed
    to open the printer's device (on Debian a member of the group C(dialout) for serial devices,
    C(lp) for parallel ones).
requirements:
  - meridosa-cli on the managed host, which reaches the printer
"""
