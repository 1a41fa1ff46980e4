#!/bin/sh
# Runs a test inside a network namespace of its own: only a loopback interface with multicast
# and a route for the multicast groups, so no datagram ever reaches the machine's real
# networks. Where namespaces cannot be made (not root, no user namespaces) the test is skipped.
if ! unshare -n true 2>/dev/null; then
    echo "SKIP: multicast tests need an isolated network namespace (unshare -n), not permitted here"
    exit 77
fi
exec unshare -n sh -c 'ip link set lo up && ip link set lo multicast on &&
    ip route add 224.0.0.0/4 dev lo src 127.0.0.1 && exec "$@"' netns "$@"
