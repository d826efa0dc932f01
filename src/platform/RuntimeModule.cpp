#include "platform/RuntimeModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace RuntimeModule {

QString folder()
{
    const QString set = qEnvironmentVariable("CUEBROW_MODULE_DIR");
    if (!set.isEmpty())
        return set;
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../lib/cuebrow/modules"));
}

Symbol resolve(const char *file, const char *symbol)
{
    static std::mutex lock;
    // A QLibrary going does not unload its module (only unload() does): objects the modules
    // made may live until the process ends.
    static std::map<std::string, std::unique_ptr<QLibrary>> loaded;
    const std::lock_guard guard(lock);

    const QString path = folder() + u'/' + QString::fromUtf8(file);
    std::unique_ptr<QLibrary> &library = loaded[path.toStdString()];
    if (!library) {
        auto candidate = std::make_unique<QLibrary>(path);
        if (!candidate->load()) {
            // Tried again next time: the module may be installed meanwhile.
            Symbol missing{nullptr, candidate->errorString()};
            loaded.erase(path.toStdString());
            return missing;
        }
        library = std::move(candidate);
    }
    if (const QFunctionPointer address = library->resolve(symbol))
        return {address, {}};
    return {nullptr, library->errorString()};
}

} // namespace RuntimeModule
