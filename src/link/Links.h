#pragma once

class Session;

// Puts every link of the program on the system's ports into `session`: the serial ports, the
// parallel ports, and the others the program has.
void InstallLinks(Session& session);
