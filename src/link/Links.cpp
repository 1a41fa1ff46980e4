#include "link/Links.h"

#include "link/ParallelLink.h"
#include "link/SerialLink.h"

void InstallLinks(Session& session) {
    InstallSerialLink(session);
    InstallParallelLink(session);
}
