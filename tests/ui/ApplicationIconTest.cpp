#include "ui/ApplicationIcon.h"

#include "support/ChildProcess.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Desktop entries under a private XDG_DATA_HOME, for an application no real entry names.
class ApplicationIconTest : public testing::Test
{
protected:
    ApplicationIconTest()
        : m_previousDataHome(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/share")));
        QDir().mkpath(applications());
    }
    ~ApplicationIconTest() override
    {
        if (m_previousDataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_previousDataHome);
    }

    QString applications() const { return home.path() + QStringLiteral("/share/applications"); }

    void writeEntry(const QString &name, const QByteArray &text) const
    {
        QFile file(applications() + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    TempHome home;

private:
    QByteArray m_previousDataHome;
};

} // namespace

TEST_F(ApplicationIconTest, FindsTheEntryOfTheProgramAndLoadsItsIcon)
{
    const QString png = home.path() + QStringLiteral("/cuebrow-test.png");
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(png));
    // A localised key and another group must not be taken for the entry's own.
    writeEntry(QStringLiteral("other-name.desktop"),
               "[Desktop Entry]\nName=Test\nIcon[de]=/nowhere.png\n"
               "Exec=\"/opt/Cuebrow Test/cuebrow-test-app\" %U\nIcon=" +
                   QFile::encodeName(png) + "\n[Desktop Action New]\nIcon=/nowhere.png\n");

    const QIcon icon =
        ApplicationIcon::forApplicationPath(QStringLiteral("/opt/Cuebrow Test/cuebrow-test-app"));
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
    EXPECT_TRUE(
        ApplicationIcon::forApplicationPath(QStringLiteral("/opt/elsewhere/unknown-app")).isNull());
}

// A program known only by its desktop entry is named by the entry, whose icon is the one.
TEST_F(ApplicationIconTest, AnEntryGivenByPathGivesItsOwnIcon)
{
    const QString png = home.path() + QStringLiteral("/cuebrow-test.png");
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(png));
    const QString entry = home.path() + QStringLiteral("/elsewhere/cuebrow-test-app.desktop");
    QDir().mkpath(home.path() + QStringLiteral("/elsewhere"));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nExec=flatpak run test\nIcon=" +
               QFile::encodeName(png) + "\n");
    file.close();

    const QIcon icon = ApplicationIcon::forApplicationPath(entry);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::blue));
    EXPECT_TRUE(ApplicationIcon::forApplicationPath(home.path() + QStringLiteral("/none.desktop"))
                    .isNull());
}

// An icon or an entry that is a pipe or a device would freeze the interface if it were opened
// the ordinary way; it counts as no icon.
TEST_F(ApplicationIconTest, SpecialFilesGiveNoIconWithoutBlocking)
{
    const QString fifo = home.path() + QStringLiteral("/icon.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    writeEntry(QStringLiteral("cuebrow-test-app.desktop"),
               "[Desktop Entry]\nExec=/opt/cuebrow-test-app\nIcon=" + QFile::encodeName(fifo) +
                   "\n");
    ASSERT_TRUE(QFile::link(fifo, applications() + QStringLiteral("/fifo-entry.desktop")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"),
                            applications() + QStringLiteral("/zero-entry.desktop")));

    // In a child, so that a read that blocks fails this test instead of hanging the run.
    const ChildProcess::Outcome outcome = ChildProcess::run([](std::string &report) {
        report =
            ApplicationIcon::forApplicationPath(QStringLiteral("/opt/cuebrow-test-app")).isNull()
                ? "no icon"
                : "an icon";
        return 0;
    });
    ASSERT_TRUE(outcome.finished) << "looking for the icon blocked";
    EXPECT_EQ(outcome.report, "no icon");
}
