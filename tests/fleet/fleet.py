"""Emulated printers and meridosa-cli for the fleet tests and benchmarks: vkm260-sim processes
on pseudo-terminals or LAN addresses, started and stopped by the test, and the tool run as a
process with its own data folder."""
import json
import os
import signal
import socket
import subprocess
import tempfile
import time

# A customization that differs from a fresh emulator in memory switches, customized values and
# the power-on list.
SHOP_CVF = (
    b"MERIDOSA    Jan/02/2026  03:04\r\n"
    b"\r\n"
    b"[Memory Switches]\r\n"
    b"MemSW1=10000001\r\n"
    b"MemSW2=11010011\r\n"
    b"MemSW3=00000000\r\n"
    b"MemSW4=00000100\r\n"
    b"\r\n"
    b"[Customized Values]\r\n"
    b"CVSpeed= 3\r\n"
    b"\r\n"
    b"[Printer Customize]\r\n"
    b"PCAlignment= Center\r\n"
)


def in_isolated_network():
    """Whether only the loopback interface is visible, as inside tests/netns.sh."""
    return [name for _, name in socket.if_nameindex()] == ["lo"]


class Emulator:
    """One vkm260-sim: on a pseudo-terminal (device) or, with lan, on that address."""

    def __init__(self, sim, serial, lan=None, name=None, extra=(), state=None, link=None):
        """state: the file of its non-volatile settings; link: reached through this symbolic
        link, which goes with the emulator, as a by-id link goes with its USB device (a
        pseudo-terminal's own name is handed on to the next one opened, by whatever
        process)."""
        args = [sim, "--serial", serial, "--restart-ms", "1500"]
        if lan:
            args += ["--lan", lan, "--lan-name", name or ("Printer " + serial)]
        if state:
            args += ["--state", state]
        if link:
            args += ["--link", link]
        args += list(extra)
        self.serial = serial
        self.lan = lan
        self.state_file = state
        self.process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        line = self.process.stdout.readline().decode().strip()
        if not line:
            raise RuntimeError("vkm260-sim did not start: " + " ".join(args))
        self.device = link or line

    def options(self):
        """The meridosa-cli options that reach this printer."""
        return ["--lan", self.device] if self.lan else ["--device", self.device]

    def state(self):
        """What the printer keeps over a power cycle, as the emulator writes it with --state
        (None before anything was written), without its serial number."""
        try:
            with open(self.state_file) as f:
                state = json.load(f)
        except FileNotFoundError:
            return None
        state.pop("serialNumber", None)
        return state

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def start_emulators(sim, count, first_serial=430001, lan_base=None, state_folder=None,
                    linked=()):
    """count emulators with serial numbers 0000430001, ...; on 127.0.0.<lan_base + i> with
    lan_base; with state_folder, each keeping its state in a file there, and those whose index
    is in linked reached through a symbolic link there."""
    emulators = []
    try:
        for i in range(count):
            serial = "%010d" % (first_serial + i)
            lan = "127.0.0.%d" % (lan_base + i) if lan_base is not None else None
            state = (os.path.join(state_folder, serial + ".json") if state_folder is not None
                     else None)
            link = (os.path.join(state_folder, serial + ".tty") if i in linked else None)
            emulators.append(Emulator(sim, serial, lan=lan, state=state, link=link))
    except Exception:
        stop_all(emulators)
        raise
    return emulators


def stop_all(emulators):
    for emulator in emulators:
        emulator.stop()


class Workspace:
    """A scratch folder: the customization file, MERIDOSA_HOME and the user's data folder (the
    applied records)."""

    def __init__(self):
        self._dir = tempfile.TemporaryDirectory(prefix="meridosa-fleet-")
        self.path = self._dir.name
        self.cvf = os.path.join(self.path, "shop.cvf")
        with open(self.cvf, "wb") as f:
            f.write(SHOP_CVF)
        self.data = os.path.join(self.path, "data")
        os.makedirs(self.data)

    def env(self):
        env = dict(os.environ)
        env["MERIDOSA_HOME"] = self.path
        env["XDG_DATA_HOME"] = self.data
        env.setdefault("LC_ALL", "C.UTF-8")
        return env

    def records(self):
        return os.path.join(self.data, "meridosa", "applied")

    def cleanup(self):
        self._dir.cleanup()


def run_cli(cli, args, workspace, timeout=600):
    """meridosa-cli with args: (exit status, standard output, standard error)."""
    started = time.monotonic()
    # Below the emulators' priority: a real printer answers on its own processor, so a busy PC
    # may make the tool late, never the printer's answer.
    done = subprocess.run(["nice", "-n", "10", cli] + list(args), env=workspace.env(),
                          capture_output=True,
                          timeout=timeout)
    run_cli.last_seconds = time.monotonic() - started
    return done.returncode, done.stdout.decode(), done.stderr.decode()


def run_json(cli, args, workspace, timeout=600):
    status, out, err = run_cli(cli, list(args) + ["--json"], workspace, timeout)
    try:
        document = json.loads(out)
    except ValueError as error:
        raise AssertionError("meridosa-cli %s printed no JSON (%s): %r %r" %
                             (" ".join(args), error, out, err))
    return status, document, err
