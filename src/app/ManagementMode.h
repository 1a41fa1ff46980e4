#pragma once

#include <span>

// The controls that only management mode shows, and when entering the mode with a code shows
// them: the start option shows them all at the first activation.
enum class ShownOnEntry {
    Yes,
    OnParallelLink,  // only while the parallel link is selected
    No,              // only with the start option
};

struct ManagementControl {
    const char* name;  // control name; tab names as "SSTabCV(2)"
    ShownOnEntry shown;
};

[[nodiscard]] std::span<const ManagementControl> ManagementControls();
