#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// Reading a JSON file that anyone may have written: bounded in size, never a device or a pipe,
// and every way the text can fail (syntax, a number beyond a double, nesting deep enough to
// exhaust the stack) is a described failure, never an exception or a crash.
namespace JsonFile {

using Json = nlohmann::ordered_json;

struct Result
{
    enum class Status { ok, missing, failed };
    Status status = Status::failed;
    std::optional<Json> value;
    QString error; // when failed

    bool ok() const { return status == Status::ok; }
};

// The deepest nesting accepted: well below what the parser's recursion needs from the stack of
// the thread that parses (the main thread's, whose size the resource limit gives).
int maxDepth();

// Parses `bytes`; nullopt with `error` set when they are not an acceptable JSON document.
std::optional<Json> parse(const QByteArray &bytes, QString *error);

// Reads `path` (at most SafeFile::maxJsonBytes) and parses it.
Result read(const QString &path);

} // namespace JsonFile
