#!/usr/bin/env python3
"""The Ansible collection on Debian's ansible-playbook against emulated printers: one host per
printer (ansible_connection: local), forks 16.

Serial (default): 16 emulators on their own pseudo-terminals, and one that answers no serial
number, run with the collection's own playbooks as its README gives them. The rollout in check
mode of one store says its printer would be written and writes nothing, not even the file on the
store PC. The rollout writes all 17 (the one without a serial number with no_record), a second
rollout writes none. After one emulator's memory switch is changed by hand and another is
stopped, the compliance playbook reports every host: the drifted one changed with the switch in
its diff, the stopped one rescued, both in its summary, nothing written. A rollout then writes
only the drifted one. A file that differs from the rolled-out one only in its command list is
reported changed on every printer by the compliance playbook, with the command lists in the
diff. A rollback to an older file with the same values and no printer customization lines is cut
off by Ctrl-C while it writes: the rollout in check mode reports every printer whose run did not
complete (and only those), the rollout run again writes exactly those, and every printer then
reads (memsw get, cv get) and keeps (the emulator's state) what a factory printer given only the
older file does. Then one host gets a file that does not exist, one a device that does not
exist, one a corrupt applied record, one a printer of another model and one the printer without
a serial number without no_record (with the older file): exactly those hosts fail (with the
stopped one), the others stay unchanged, nothing is written into the other model and the corrupt
record is left as it was. printer_info returns what a written and a factory printer hold, as
meridosa-cli reads them.

--lan (inside tests/netns.sh only): emulated LAN printers found with meridosa-cli discover, the
inventory built from what it found, and the play reaching them with --lan: all written, then
none.

Usage: ansible_e2e.py MERIDOSA_CLI VKM260_SIM COLLECTIONS_PATH [--lan] [--hosts N]"""
import concurrent.futures
import json
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fleet  # noqa: E402

CALLBACKS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "callback_plugins")

PLAYBOOK = """
- name: Receipt printers brought to the chain's customization
  hosts: stores
  gather_facts: false
  environment:
    XDG_DATA_HOME: "{{ data_home }}"
    MERIDOSA_HOME: "{{ meridosa_home }}"
  tasks:
    - name: The printer holds the customization file
      meridosa.printers.customization:
        src: "{{ printer_file | default(customization_file) }}"
        device: "{{ printer_device | default(omit) }}"
        lan: "{{ printer_lan | default(omit) }}"
        no_record: "{{ printer_no_record | default(omit) }}"
        meridosa_cli: "{{ cli }}"
"""

INFO_PLAYBOOK = """
- name: What the printers hold
  hosts: stores
  gather_facts: false
  tasks:
    - name: Read the printer
      meridosa.printers.printer_info:
        device: "{{ printer_device }}"
        meridosa_cli: "{{ cli }}"
"""


ROLLOUT = "meridosa.printers.rollout"
COMPLIANCE = "meridosa.printers.compliance"


class Play:
    """ansible-playbook in the workspace, its results read through the callback in
    callback_plugins/."""

    def __init__(self, cli, collections, workspace, forks):
        self.cli = cli
        self.workspace = workspace
        self.folder = os.path.join(workspace.path, "ansible")
        os.makedirs(self.folder)
        with open(os.path.join(self.folder, "ansible.cfg"), "w") as f:
            f.write("[defaults]\nforks = %d\ncollections_path = %s\n"
                    "stdout_callback = fleet_results\ncallback_plugins = %s\n"
                    # What ansible-core brings, as where the community collections are not
                    # installed.
                    "collections_scan_sys_path = false\n"
                    "local_tmp = %s/tmp\nretry_files_enabled = false\n"
                    "interpreter_python = /usr/bin/python3\n" %
                    (forks, collections, CALLBACKS, self.folder))
        for name, text in (("site.yml", PLAYBOOK), ("info.yml", INFO_PLAYBOOK)):
            with open(os.path.join(self.folder, name), "w") as f:
                f.write(text)

    def inventory(self, hosts):
        """hosts: name -> host variables."""
        common = {
            "ansible_connection": "local",
            "ansible_python_interpreter": "/usr/bin/python3",
            "cli": self.cli,
            "meridosa_cli": self.cli,
            "meridosa_files": os.path.join(self.workspace.path, "store-pc"),
            "customization_file": self.workspace.cvf,
            "data_home": self.workspace.data,
            "meridosa_home": self.workspace.path,
        }
        document = {"stores": {"hosts": hosts, "vars": common}}
        path = os.path.join(self.folder, "inventory.json")
        with open(path, "w") as f:
            json.dump(document, f)
        return path

    def _command(self, hosts, options, playbook):
        env = dict(os.environ)
        env.update(ANSIBLE_CONFIG=os.path.join(self.folder, "ansible.cfg"), LC_ALL="C.UTF-8",
                   ANSIBLE_HOME=os.path.join(self.folder, "home"),
                   XDG_DATA_HOME=self.workspace.data, MERIDOSA_HOME=self.workspace.path)
        if not playbook.startswith("meridosa."):
            playbook = os.path.join(self.folder, playbook)
        elif playbook == ROLLOUT and not any("rollout_batch" in o for o in options):
            # Every printer in one batch: the rollout's quarters of the stores one after the
            # other would make the test four times as long. (A play's serial takes extra
            # variables only, not the inventory's.)
            options = ("-e", "rollout_batch=100%") + tuple(options)
        # The play and the meridosa-cli it starts below the emulators' priority: a real printer
        # answers on its own processor, whatever the PC is busy with, so the printers' answers
        # must not wait behind 16 module starts (or the tests beside this one).
        command = ["nice", "-n", "10", "ansible-playbook", "-i", self.inventory(hosts),
                   playbook] + list(options)
        return command, env

    def run(self, hosts, *options, playbook="site.yml"):
        """playbook: a file of the test's folder, or a playbook of the collection by its name
        (meridosa.printers.rollout)."""
        command, env = self._command(hosts, options, playbook)
        done = subprocess.run(command, env=env, capture_output=True, timeout=900)
        try:
            report = json.loads(done.stdout)
        except ValueError:
            raise AssertionError("ansible-playbook printed no JSON (status %d):\n%s\n%s" %
                                 (done.returncode, done.stdout.decode(), done.stderr.decode()))
        return Outcome(done.returncode, report)

    def interrupt(self, hosts, *options, playbook="site.yml", when=None, after=0.0):
        """The play stopped as Ctrl-C in its terminal stops it: SIGINT to its whole process
        group (ansible-playbook, its workers, the modules and the meridosa-cli they run),
        `after` seconds once when() holds. False when the play ended before."""
        command, env = self._command(hosts, options, playbook)
        # What a meridosa-cli cut off leaves in the temporary folder stays in the workspace.
        env["TMPDIR"] = self.workspace.path
        play = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                start_new_session=True)
        try:
            deadline = time.monotonic() + 300
            while play.poll() is None and not when():
                if time.monotonic() > deadline:
                    raise AssertionError("the play never came to the point of its interruption")
                time.sleep(0.05)
            time.sleep(after)
            if play.poll() is not None:
                return False
            os.killpg(play.pid, signal.SIGINT)
            play.wait(60)
            # Every process of the play ends on it, meridosa-cli too.
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline:
                try:
                    os.killpg(play.pid, 0)
                except ProcessLookupError:
                    return True
                time.sleep(0.1)
            raise AssertionError("processes of the play still run after Ctrl-C")
        finally:
            try:
                os.killpg(play.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            play.wait()


class Outcome:
    def __init__(self, status, report):
        self.status = status
        self.stats = report["stats"]
        self.results = report["results"]
        self.messages = report.get("messages") or []

    def hosts(self, counter):
        return sorted(h for h, s in self.stats.items() if s.get(counter, 0) > 0)

    def describe(self):
        """The play's status, what each host that changed, failed or was not reached returned
        (by its result or its counters), and the counters of every host: enough to see why an
        expectation failed."""
        def notable(host, result):
            counters = self.stats.get(host, {})
            return (result.get("changed") or result.get("failed") or result.get("unreachable") or
                    any(counters.get(k) for k in ("changed", "failures", "unreachable")))
        return "status %d\n%s\n%s" % (
            self.status,
            json.dumps({h: {k: v for k, v in r.items() if k != "invocation"}
                        for h, r in self.results.items() if notable(h, r)},
                       indent=1, sort_keys=True, default=str),
            json.dumps({h: {k: v for k, v in s.items() if v} for h, s in self.stats.items()},
                       sort_keys=True))


def expect(condition, what, outcome=None):
    if not condition:
        raise AssertionError(what + ("\n" + outcome.describe() if outcome else ""))
    print("ok:", what)


def memsw(cli, workspace, emulator):
    """The printer's memory switches as meridosa-cli reads them (the serial link itself waits
    for an answer that the busy machine hands on late)."""
    _, document, _ = fleet.run_json(cli, ["memsw", "get", "--yes"] + emulator.options(),
                                    workspace)
    return document


def serial_run(cli, sim, collections, count):
    workspace = fleet.Workspace()
    states = os.path.join(workspace.path, "states")
    os.makedirs(states)
    # The one switched off later is reached through a link that goes with it: its
    # pseudo-terminal's name may be handed to another test's printer meanwhile.
    stopped_index = 8
    emulators = fleet.start_emulators(sim, count, state_folder=states, linked={stopped_index})
    try:
        play = Play(cli, collections, workspace, forks=count + 1)
        names = ["store%02d" % (i + 1) for i in range(count)]
        hosts = {name: {"printer_device": e.device} for name, e in zip(names, emulators)}
        # A printer that answers no serial number: written only without a record.
        unnumbered = fleet.Emulator(sim, "", extra=[])
        emulators.append(unnumbered)
        hosts["unnumbered"] = {"printer_device": unnumbered.device, "printer_no_record": True}
        everyone = sorted(hosts)

        # What the rollout would write, asked first (of one store): its printer, and nothing
        # written.
        dry = play.run(hosts, "--check", "--diff", "--limit", names[0], playbook=ROLLOUT)
        expect(dry.status == 0 and dry.hosts("changed") == [names[0]] and
               not dry.hosts("failures") and
               dry.results[names[0]].get("write_reason") == "values differ" and
               "MemSW" in dry.results[names[0]].get("diff", {}).get("after", ""),
               "rollout in check mode: the host would be written, the values in the diff", dry)
        expect(not os.path.exists(os.path.join(workspace.path, "store-pc")) and
               not os.path.exists(workspace.records()) and
               all(e.state() is None for e in emulators[:count]),
               "rollout in check mode: nothing copied, recorded or written")
        first = play.run(hosts, playbook=ROLLOUT)
        expect(first.status == 0 and first.hosts("changed") == everyone and
               not first.hosts("failures"),
               "rollout: all %d hosts changed" % len(everyone), first)
        second = play.run(hosts, playbook=ROLLOUT)
        expect(second.status == 0 and second.hosts("changed") == [] and
               not second.hosts("failures"), "second rollout: no host changed", second)

        # One printer changed by hand (its second memory switch), one switched off.
        drifted, stopped = names[4], names[stopped_index]
        status, _, err = fleet.run_cli(cli, ["memsw", "set", "10000001", "11010000", "00000000",
                                             "00000100", "--device", emulators[4].device],
                                       workspace)
        expect(status == 0, "memsw set by hand on %s (%s)" % (drifted, err.strip()))
        emulators[stopped_index].stop()
        compliance = play.run(hosts, playbook=COMPLIANCE)
        diff = compliance.results[drifted].get("diff") or {}
        expect(compliance.status == 0 and compliance.hosts("changed") == [drifted] and
               compliance.hosts("rescued") == [stopped] and not compliance.hosts("failures"),
               "compliance: %s changed, %s rescued, no failure" % (drifted, stopped), compliance)
        expect("MemSW2: 11010000" in diff.get("before", "") and
               "MemSW2: 11010011" in diff.get("after", ""),
               "compliance: the differing switch in the diff: %r" % diff)
        summary = compliance.messages[-1] if compliance.messages else {}
        expect(summary.get("differ") == [drifted] and
               list((summary.get("not_compared") or {}).keys()) == [stopped],
               "compliance summary lists both: %r" % summary)
        expect(memsw(cli, workspace, emulators[4])["MemSW2"] == "11010000",
               "compliance wrote nothing")
        fix = play.run(hosts, playbook=ROLLOUT)
        expect(fix.hosts("changed") == [drifted] and fix.hosts("failures") == [stopped],
               "rollout: only %s written, %s failed" % (drifted, stopped), fix)
        expect(fix.results[drifted]["result"] == "completed" and
               all(fix.results[h]["result"] == "unchanged" for h in everyone
                   if h not in (drifted, stopped)),
               "rollout: the others reported unchanged", fix)

        # A file with the same values and another command list: every printer needs it.
        right = os.path.join(workspace.path, "right.cvf")
        with open(right, "wb") as f:
            f.write(fleet.SHOP_CVF.replace(b"PCAlignment= Center", b"PCAlignment= Right"))
        relisted = play.run(hosts, "-e", "customization_file=" + right, playbook=COMPLIANCE)
        reachable = [h for h in everyone if h not in (stopped, "unnumbered")]
        some = relisted.results[names[0]]
        expect(sorted(set(relisted.hosts("changed")) - {"unnumbered"}) == reachable and
               "command list: PCAlignment= Center" in some.get("diff", {}).get("before", "") and
               "command list: PCAlignment= Right" in some.get("diff", {}).get("after", "") and
               (some.get("write_reason") or "").startswith("last applied file was"),
               "compliance with a command-list-only change: every printer, the lists in the "
               "diff", relisted)

        older = rollback(cli, sim, play, workspace, {h: hosts[h] for h in reachable},
                         {h: e for h, e in zip(names, emulators) if h in reachable}, emulators)

        # Bad input and a stopped printer: each a failure of its host only.
        no_file, no_device, corrupt, other = names[9], names[10], names[11], names[12]
        # The other model first: a stopped emulator's pseudo-terminal may be handed on.
        other_model = fleet.Emulator(sim, "0000439001", extra=["--model-id", "20"])
        emulators.append(other_model)
        hosts[no_file]["printer_file"] = os.path.join(workspace.path, "missing.cvf")
        hosts[no_device]["printer_device"] = os.path.join(workspace.path, "no-such-tty")
        record = os.path.join(workspace.records(), "VK-M260@%s.json" % emulators[11].serial)
        with open(record, "w") as f:
            f.write("{not json")
        hosts[other]["printer_device"] = other_model.device
        del hosts["unnumbered"]["printer_no_record"]
        other_before = memsw(cli, workspace, other_model)
        bad = play.run(hosts, "-e", "customization_file=" + older)
        failed = sorted([stopped, no_file, no_device, corrupt, other, "unnumbered"])
        expect(bad.status != 0 and bad.hosts("failures") == failed and bad.hosts("changed") == [],
               "bad input: exactly %s failed, nothing changed" % ", ".join(failed), bad)
        for host in failed:
            expect(bool(bad.results[host].get("msg")),
                   "%s failed with: %s" % (host, bad.results[host].get("msg")))
        expect("serial number" in bad.results["unnumbered"]["msg"],
               "the printer without a serial number refused without no_record")
        with open(record) as f:
            expect(f.read() == "{not json", "the corrupt record left as it was")
        expect(memsw(cli, workspace, other_model) == other_before,
               "nothing written into the other model")

        # printer_info on a written and on a factory printer.
        factory = fleet.Emulator(sim, "0000438001")
        emulators.append(factory)
        read = {names[0]: hosts[names[0]], "factory": {"printer_device": factory.device}}
        info = play.run(read, playbook="info.yml")
        for host, emulator in ((names[0], emulators[0]), ("factory", factory)):
            printer = info.results[host].get("printer") or {}
            _, values, _ = fleet.run_json(cli, ["cv", "get"] + emulator.options(), workspace)
            expect(info.status == 0 and printer.get("identity", {}).get("serial_no") ==
                   emulator.serial and
                   printer.get("memory_switches") == memsw(cli, workspace, emulator) and
                   printer.get("customized_values") == values and
                   "ansible_facts" not in info.results[host],
                   "printer_info on %s: identity, every switch and value (status %d: %s)" %
                   (host, info.status, json.dumps(info.results[host], sort_keys=True)))
    finally:
        fleet.stop_all(emulators)
        workspace.cleanup()


def record_of(workspace, emulator):
    """The printer's applied record, None without one."""
    try:
        with open(os.path.join(workspace.records(), "VK-M260@%s.json" % emulator.serial)) as f:
            return json.load(f)
    except (FileNotFoundError, ValueError):
        return None


def read_all(cli, workspace, printers):
    """name -> (memsw get, cv get, the emulator's state) of each printer, read all at once as
    the plays read them."""
    def one(emulator):
        _, switches, _ = fleet.run_json(cli, ["memsw", "get", "--yes"] + emulator.options(),
                                        workspace)
        _, values, _ = fleet.run_json(cli, ["cv", "get", "--yes"] + emulator.options(),
                                      workspace)
        return switches, values, emulator.state()
    with concurrent.futures.ThreadPoolExecutor(len(printers)) as pool:
        futures = {name: pool.submit(one, e) for name, e in printers.items()}
        return {name: f.result() for name, f in futures.items()}


def rollback(cli, sim, play, workspace, hosts, printers, emulators):
    """Back from the rolled-out file (a power-on list that centres) to an older one with the
    same values and no printer customization lines. The rollout is cut off by Ctrl-C while it
    writes: the rollout in check mode reports every printer whose run did not complete, and
    the rollout run again writes exactly those. Then each printer holds what a printer that
    only ever got the older file holds."""
    older = os.path.join(workspace.path, "chain-older.cvf")
    content = fleet.SHOP_CVF[:fleet.SHOP_CVF.index(b"\r\n[Printer Customize]")]
    with open(older, "wb") as f:
        f.write(content)
    name = os.path.basename(older)

    def runs():
        return {h: record_of(workspace, e) or {} for h, e in printers.items()}

    def ours(record):
        return os.path.basename(record.get("file") or "") == name

    def all_started():
        return all(ours(r) for r in runs().values())

    # A few seconds into the writes: past the memory switches, before the end.
    cut = play.interrupt(hosts, "-e", "customization_file=" + older, playbook=ROLLOUT,
                         when=all_started, after=4)
    interrupted = sorted(h for h, r in runs().items()
                         if ours(r) and r.get("result") != "completed")
    expect(cut and interrupted, "rollout of the older file cut off by Ctrl-C while writing "
           "%s" % ", ".join(interrupted))
    before = runs()

    checked = play.run(hosts, "-e", "customization_file=" + older, "--check", "--diff",
                       playbook=ROLLOUT)
    reasons = {h: checked.results[h].get("write_reason") for h in interrupted}
    expect(checked.status == 0 and checked.hosts("changed") == interrupted and
           not checked.hosts("failures") and
           all((r or "").startswith("last run of this file did not complete") for r in
               reasons.values()) and runs() == before,
           "rollout in check mode: every interrupted printer needs writing, nothing written",
           checked)

    # A factory printer given only the older file, in the same play.
    reference = fleet.Emulator(sim, "0000437001",
                               state=os.path.join(workspace.path, "reference.json"))
    emulators.append(reference)
    again = play.run(dict(hosts, reference={"printer_device": reference.device}),
                     "-e", "customization_file=" + older, playbook=ROLLOUT)
    expect(again.status == 0 and again.hosts("changed") == sorted(interrupted + ["reference"])
           and not again.hosts("failures") and
           all(r.get("result") == "completed" for r in runs().values()),
           "rollout run again: exactly the interrupted printers written", again)

    read = read_all(cli, workspace, dict(printers, reference=reference))
    expected = read.pop("reference")
    expect(expected[2] is not None and expected[2].get("initialiseFrom") is not None,
           "the factory printer's state: %r" % (expected[2],))
    differing = sorted(h for h, got in read.items() if got != expected)
    expect(not differing, "rolled back: memsw get, cv get and the kept state of every printer "
           "as of a printer that only got the older file (differing: %s)" %
           "; ".join("%s %r" % (h, read[h]) for h in differing))
    return older


def lan_run(cli, sim, collections, count):
    if not fleet.in_isolated_network():
        print("SKIP: multicast only inside an isolated network namespace (tests/netns.sh)")
        return 77
    workspace = fleet.Workspace()
    emulators = fleet.start_emulators(sim, count, lan_base=60)
    try:
        status, found, err = fleet.run_json(cli, ["discover"], workspace)
        addresses = sorted(p["wireIp"] for p in found["printers"])
        expect(status == 0 and addresses == sorted(e.device for e in emulators),
               "discover found the %d printers: %s" % (count, ", ".join(addresses)))
        hosts = {"lan%02d" % (i + 1): {"printer_lan": a} for i, a in enumerate(addresses)}
        play = Play(cli, collections, workspace, forks=count)
        first = play.run(hosts)
        expect(first.status == 0 and first.hosts("changed") == sorted(hosts) and
               not first.hosts("failures"), "LAN: all %d hosts changed" % count, first)
        second = play.run(hosts)
        expect(second.status == 0 and second.hosts("changed") == [] and
               not second.hosts("failures"), "LAN: second run changed nothing", second)
    finally:
        fleet.stop_all(emulators)
        workspace.cleanup()
    return 0


def main():
    cli, sim, collections = [os.path.abspath(a) for a in sys.argv[1:4]]
    rest = sys.argv[4:]
    count = int(rest[rest.index("--hosts") + 1]) if "--hosts" in rest else 16
    if "--lan" in rest:
        return lan_run(cli, sim, collections, count)
    serial_run(cli, sim, collections, count)
    return 0


if __name__ == "__main__":
    sys.exit(main())
