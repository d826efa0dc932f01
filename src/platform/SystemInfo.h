#pragma once

#include <QString>

// What the analytics report about the machine: the real platform, never a borrowed name.
namespace SystemInfo {

struct Version
{
    int major = 0;
    int minor = 0;
    int patch = 0;
};

// "Linux" on this platform.
QString operatingSystemName();
// A human-readable version text, e.g. "Debian GNU/Linux 12 (bookworm), kernel 6.1.0-18-amd64".
QString operatingSystemVersionString();
// The running kernel's numeric version: the part of the system that decides what Cuebrow can do.
Version operatingSystemVersion();
// Connected screens; 0 without a GUI.
int screenCount();

} // namespace SystemInfo
