#include "base/JsonFile.h"

#include "platform/SafeFile.h"

#include <algorithm>

#include <sys/resource.h>

namespace JsonFile {

namespace {

// The JSON library copies nested values recursively; each level takes a few hundred bytes of
// stack (more with sanitizers). A budget of 16 KiB per level keeps a wide margin.
constexpr rlim_t stackBytesPerLevel = 16 * 1024;
constexpr int depthCeiling = 512;

// Deeper than `limit` anywhere, counted outside strings only. Linear and allocation-free, so
// it runs before the parser ever recurses.
bool nestsDeeperThan(const QByteArray &bytes, int limit)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > limit)
                return true;
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
    return false;
}

} // namespace

int maxDepth()
{
    static const int depth = [] {
        rlimit limit{};
        rlim_t stack = 8 * 1024 * 1024;
        if (::getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            stack = limit.rlim_cur;
        return static_cast<int>(std::clamp<rlim_t>(stack / stackBytesPerLevel, 16, depthCeiling));
    }();
    return depth;
}

std::optional<Json> parse(const QByteArray &bytes, QString *error)
{
    if (nestsDeeperThan(bytes, maxDepth())) {
        *error =
            QStringLiteral("The JSON text is nested more than %1 levels deep.").arg(maxDepth());
        return std::nullopt;
    }
    try {
        return Json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const Json::exception &failure) {
        // Syntax errors and numbers beyond the range of a double alike.
        *error = QStringLiteral("The file is not valid JSON (%1).")
                     .arg(QString::fromUtf8(failure.what()));
        return std::nullopt;
    }
}

Result read(const QString &path)
{
    const SafeFile::ReadResult file = SafeFile::readRegularFile(path, SafeFile::maxJsonBytes);
    if (file.status == SafeFile::ReadResult::Status::missing)
        return {Result::Status::missing, std::nullopt, {}};
    if (!file.ok())
        return {Result::Status::failed, std::nullopt, file.error};
    QString error;
    std::optional<Json> value = parse(file.bytes, &error);
    if (!value)
        return {Result::Status::failed, std::nullopt, error};
    return {Result::Status::ok, std::move(value), {}};
}

} // namespace JsonFile
