#pragma once

#include <net/if.h>
#include <string_view>

// Whether this process sees no network but its own loopback, as inside the namespace that
// tests/netns.sh makes. Multicast tests refuse to run anywhere else, so that a test started by
// hand never sends datagrams on the machine's real networks.
inline bool InIsolatedNetwork() {
    struct if_nameindex* interfaces = ::if_nameindex();
    if (interfaces == nullptr) {
        return false;
    }
    int count = 0;
    bool onlyLoopback = true;
    for (const struct if_nameindex* i = interfaces; i->if_index != 0; ++i) {
        ++count;
        onlyLoopback = onlyLoopback && std::string_view(i->if_name) == "lo";
    }
    ::if_freenameindex(interfaces);
    return count == 1 && onlyLoopback;
}
