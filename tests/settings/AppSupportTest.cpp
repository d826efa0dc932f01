#include "settings/AppSupport.h"

#include "support/TempHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

// Without HOME the files belong in the user's home from the user database, never at the root
// of the file system. Only paths are computed here: nothing is created outside the test's HOME.
TEST(AppSupport, WithoutHomeTheFilesStayInTheUsersHome)
{
    TempHome home;
    const passwd *entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    const QString expected = QDir::cleanPath(QFile::decodeName(entry->pw_dir)) +
                             QStringLiteral("/Library/Application Support/Cuebrow/config.json");

    qunsetenv("HOME");
    const QString path = AppSupport::filePathWithoutCreating(QStringLiteral("config.json"));
    qputenv("HOME", QFile::encodeName(home.path()));
    EXPECT_EQ(path, expected);
    EXPECT_FALSE(path.startsWith(QStringLiteral("/Library/")));
    EXPECT_EQ(AppSupport::filePathWithoutCreating(QStringLiteral("config.json")),
              home.path() + QStringLiteral("/Library/Application Support/Cuebrow/config.json"));
}
