#pragma once

#include "app/RemoteRequest.h"

#include <QString>

#include <optional>

class QCommandLineParser;

// The command line's commands (cuebrow --toggle, --pace 140, --load talk.md, --status, ...): each
// sends one request to the Cuebrow running on this display and ends. None starts Cuebrow.
namespace RemoteCommands {

// How a command ends: done, refused (or failed before it was sent), used wrongly, or nobody to
// send it to (nothing runs on this display, or it does not answer).
enum Status { done = 0, refused = 1, wrongUse = 2, notRunning = 3 };

// One option per command.
void addOptions(QCommandLineParser &parser);
// Whether the parsed command line names any command.
bool anyGiven(const QCommandLineParser &parser);
// Sends the one command given and prints its answer (a status on standard output, anything
// else on standard error, one line).
int run(const QCommandLineParser &parser);

// The text of a script to load from `path` ("-": standard input), read without waiting on a
// pipe or device named as a file and never past RemoteRequest::maxScriptBytes; nullopt with
// `error` set when it cannot be had.
std::optional<QString> readScript(const QString &path, QString *error);

} // namespace RemoteCommands
