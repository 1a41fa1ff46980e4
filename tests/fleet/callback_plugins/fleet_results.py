"""The fleet tests' view of a play: one JSON document on standard output with each host's
result of its meridosa.printers task (or of the task that failed before it), the messages of
the play's debug tasks and each host's counters, written by ansible-core alone (its json
callback lives in another collection)."""
import json

from ansible.module_utils.common.json import AnsibleJSONEncoder
from ansible.plugins.callback import CallbackBase
from ansible.vars.clean import strip_internal_keys

DOCUMENTATION = """
    name: fleet_results
    type: stdout
    short_description: each host's task result and counters as one JSON document
    description: For the fleet tests of meridosa.printers.
"""


class CallbackModule(CallbackBase):
    CALLBACK_VERSION = 2.0
    CALLBACK_TYPE = "stdout"
    CALLBACK_NAME = "fleet_results"

    def __init__(self):
        super().__init__()
        self.results = {}
        self.messages = []
        self._ours = set()

    def _record(self, result):
        host = result._host.get_name()
        data = strip_internal_keys(dict(result._result))
        action = result._task.action or ""
        if action.endswith("debug") and "msg" in data:
            self.messages.append(data["msg"])
        # A host's meridosa.printers result wins; before it, its last result, a failure staying.
        if action.startswith("meridosa.printers."):
            self._ours.add(host)
            self.results[host] = data
        elif host not in self._ours and not self.results.get(host, {}).get("failed"):
            self.results[host] = data

    def v2_runner_on_ok(self, result):
        self._record(result)

    def v2_runner_on_failed(self, result, ignore_errors=False):
        self._record(result)

    def v2_runner_on_unreachable(self, result):
        self._record(result)

    def v2_runner_on_skipped(self, result):
        self._record(result)

    def v2_playbook_on_stats(self, stats):
        counters = {host: stats.summarize(host) for host in sorted(stats.processed)}
        self._display.display(json.dumps({"stats": counters, "results": self.results,
                                           "messages": self.messages},
                                          cls=AnsibleJSONEncoder, sort_keys=True))
