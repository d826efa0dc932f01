#pragma once

#include "platform/Clipboard.h"
#include "platform/fake/FakeGlobalInput.h"

#include "support/TempHome.h"

#include <QPointer>
#include <QString>

#include <optional>

// `lines` paragraphs "Line N of `rest`", N counting from 1: a script long enough to scroll.
inline QString
numberedScript(int lines, const QString &rest = QStringLiteral("a script long enough to scroll."))
{
    QString text;
    for (int i = 1; i <= lines; ++i)
        text += QStringLiteral("Line %1 of %2\n\n").arg(i).arg(rest);
    return text;
}

// The app's seams for shell tests: a clipboard and global input the test controls, and a home
// folder of its own with onboarding done.
class ShellFakes
{
public:
    class FakeClipboard final : public Clipboard
    {
    public:
        std::optional<QString> plainText() const override { return text; }
        std::optional<QString> text;
    };

    explicit ShellFakes(const QByteArray &config = R"({"hasCompletedOnboarding": true})")
    {
        home.writeFile(configPath(), config);
        Clipboard::setForTesting(&clipboard);
        GlobalInput::setFactoryForTesting([this] {
            auto input = std::make_unique<FakeGlobalInput>();
            input->access = accessAtLaunch;
            globalInput = input.get();
            return input;
        });
    }
    ~ShellFakes()
    {
        GlobalInput::setFactoryForTesting({});
        Clipboard::setForTesting(nullptr);
    }

    static QString configPath() { return TempHome::configFile(QStringLiteral("config.json")); }

    TempHome home;
    FakeClipboard clipboard;
    bool accessAtLaunch = true;
    // The delegate's global input, once it made one.
    QPointer<FakeGlobalInput> globalInput;
};
