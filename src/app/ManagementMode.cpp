/*
 * Keeps a constant table of control names, each paired with the condition under which entering
 * management mode with a code shows it, and hands the table out as a read-only view, so callers
 * walk the rows without copying them.
 */
#include "app/ManagementMode.h"

namespace {

constexpr ManagementControl kControls[] = {
    {"MnuViewDSPFontName", ShownOnEntry::Yes},
    {"LblModelComment(6)", ShownOnEntry::Yes},
    {"LblModelComment(7)", ShownOnEntry::Yes},
    {"LblModelComment(8)", ShownOnEntry::Yes},
    {"LblModelID(6)", ShownOnEntry::Yes},
    {"LblModelID(7)", ShownOnEntry::Yes},
    {"LblModelID(8)", ShownOnEntry::Yes},
    {"LblModelComment(9)", ShownOnEntry::OnParallelLink},
    {"LblModelID(9)", ShownOnEntry::OnParallelLink},
    {"LstRecData", ShownOnEntry::Yes},
    {"CmdRecDataClear", ShownOnEntry::Yes},
    {"LblRecDataT", ShownOnEntry::Yes},
    {"LblSerialNoReg", ShownOnEntry::Yes},
    {"TxtSerialNo", ShownOnEntry::Yes},
    {"CmdSerialNoReg", ShownOnEntry::Yes},
    {"SSTabCV(2)", ShownOnEntry::Yes},
    {"MnuSetModelCheck", ShownOnEntry::Yes},
    {"MnuSetHistFileClear", ShownOnEntry::No},
    {"MnuFileSendDeviceName", ShownOnEntry::No},
};

}  // namespace

// The view points at static storage and stays valid for the whole run.
std::span<const ManagementControl> ManagementControls() {
    return kControls;
}
