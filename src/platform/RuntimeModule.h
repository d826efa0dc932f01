#pragma once

#include <QString>
#include <QtGlobal>

// Parts of the program that bring large libraries of their own (the speech recogniser with its
// numerics, the microphone with the sound server's client and its codecs, Qt Network with
// Kerberos) are shared modules in ../lib/cuebrow/modules from the executable's folder, loaded
// the first time they are used: a session that never uses them never maps those libraries. A
// module once loaded stays for the run (the objects it made hold its code).
namespace RuntimeModule {

// Following the voice: the recogniser and the microphone.
inline constexpr char voice[] = "libcuebrow-voice.so";
// Sending analytics: Qt Network.
inline constexpr char network[] = "libcuebrow-network.so";

struct Symbol
{
    QFunctionPointer address = nullptr;
    // Empty when found; else one line for the user: which file, and why it did not load.
    QString problem;
};

// Where the modules are looked for: $CUEBROW_MODULE_DIR when set, else ../lib/cuebrow/modules
// from the executable's folder (the build tree and the installed tree alike).
QString folder();
// The function `symbol` of the module `file` in folder(), loading it on first use. Any thread.
Symbol resolve(const char *file, const char *symbol);

} // namespace RuntimeModule
