#!/usr/bin/env python3
"""A chain's printers from one place, as ratios measured in one run:
 (a) meridosa-cli check of 64 emulated printers with --parallel 64 against the same of 1 (goal:
     at most 1.2 times);
 (b) ansible-playbook with meridosa.printers.customization writing 16 hosts (forks 16) against
     1 host (goal: at most 1.5 times), and Ansible's own time for one host against the
     printer's own waits in that run (meridosa-cli apply alone; goal: at most 1 time);
 (c) the collection's compliance playbook as its README runs it over 16 already compliant
     hosts against 1 (goal: at most 1.5 times; the rollout's batching of a quarter of the
     stores at a time made such a run 4.3 times as long).

Usage: bench_fleet.py BUILD_DIR (Debian's python3, ansible and the built meridosa-cli and
vkm260-sim)."""
import os
import sys
import time

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(top, "tests", "fleet"))
import ansible_e2e  # noqa: E402
import fleet  # noqa: E402


def timed_check(cli, sim, count):
    workspace = fleet.Workspace()
    emulators = fleet.start_emulators(sim, count)
    try:
        args = ["check", workspace.cvf, "--parallel", str(count)]
        for emulator in emulators:
            args += emulator.options()
        status, document, err = fleet.run_json(cli, args, workspace)
        results = {p["result"] for p in document["printers"]}
        if results != {"differs"}:
            raise RuntimeError("check of %d printers: %r\n%s" % (count, results, err))
        return fleet.run_cli.last_seconds
    finally:
        fleet.stop_all(emulators)
        workspace.cleanup()


def timed_play(cli, sim, count):
    """Seconds of a first run (every printer written) over count hosts."""
    workspace = fleet.Workspace()
    emulators = fleet.start_emulators(sim, count)
    try:
        play = ansible_e2e.Play(cli, os.path.join(top, "contrib", "ansible"), workspace,
                                forks=count)
        hosts = {"store%02d" % (i + 1): {"printer_device": e.device}
                 for i, e in enumerate(emulators)}
        started = time.monotonic()
        outcome = play.run(hosts)
        seconds = time.monotonic() - started
        if outcome.status != 0 or len(outcome.hosts("changed")) != count:
            raise RuntimeError("play over %d hosts:\n%s" % (count, outcome.describe()))
        return seconds
    finally:
        fleet.stop_all(emulators)
        workspace.cleanup()


def timed_compliance(cli, sim, count):
    """Seconds of the README's compliance playbook over count hosts that hold the file."""
    workspace = fleet.Workspace()
    emulators = fleet.start_emulators(sim, count)
    try:
        play = ansible_e2e.Play(cli, os.path.join(top, "contrib", "ansible"), workspace,
                                forks=count)
        hosts = {"store%02d" % (i + 1): {"printer_device": e.device}
                 for i, e in enumerate(emulators)}
        first = play.run(hosts, playbook=ansible_e2e.ROLLOUT)
        if first.status != 0:
            raise RuntimeError("rollout over %d hosts:\n%s" % (count, first.describe()))
        started = time.monotonic()
        again = play.run(hosts, playbook=ansible_e2e.COMPLIANCE)
        seconds = time.monotonic() - started
        if again.status != 0 or again.hosts("changed"):
            raise RuntimeError("compliance over %d hosts:\n%s" % (count, again.describe()))
        return seconds
    finally:
        fleet.stop_all(emulators)
        workspace.cleanup()


def timed_apply(cli, sim):
    workspace = fleet.Workspace()
    emulators = fleet.start_emulators(sim, 1)
    try:
        status, _, err = fleet.run_cli(cli, ["apply", workspace.cvf, "--skip-compliant",
                                             "--verify"] + emulators[0].options(), workspace)
        if status != 0:
            raise RuntimeError("apply: " + err)
        return fleet.run_cli.last_seconds
    finally:
        fleet.stop_all(emulators)
        workspace.cleanup()


def main():
    build = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(top, "build")
    cli = os.path.join(build, "bin", "meridosa-cli")
    sim = os.path.join(build, "bin", "vkm260-sim")
    one = timed_check(cli, sim, 1)
    many = timed_check(cli, sim, 64)
    print("(a) check of 64 printers with --parallel 64: %.1f s; of 1: %.1f s; ratio %.3f "
          "(goal <= 1.2)" % (many, one, many / one), flush=True)
    direct = timed_apply(cli, sim)
    play_one = timed_play(cli, sim, 1)
    play_many = timed_play(cli, sim, 16)
    print("(b) ansible-playbook over 16 hosts: %.1f s; over 1: %.1f s; ratio %.3f (goal <= 1.5)"
          % (play_many, play_one, play_many / play_one))
    print("    one host: %.1f s of Ansible around meridosa-cli apply's %.1f s of the printer's "
          "waits; ratio %.3f (goal <= 1)" % (play_one - direct, direct,
                                            (play_one - direct) / direct), flush=True)
    compliant_one = timed_compliance(cli, sim, 1)
    compliant_many = timed_compliance(cli, sim, 16)
    print("(c) the README's compliance playbook over 16 compliant hosts: %.1f s; over 1: %.1f s; ratio %.3f "
          "(goal <= 1.5)" % (compliant_many, compliant_one, compliant_many / compliant_one))
    return 0


if __name__ == "__main__":
    sys.exit(main())
