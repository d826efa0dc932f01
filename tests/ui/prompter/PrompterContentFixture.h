#pragma once

// The prompter window as its content tests drive it: a text shown once laid out, what the view
// shows, and whether a part of a long text wraps as the whole does.

#include "ui/prompter/PrompterWindow.h"

#include "settings/AppSettings.h"
#include "ui/Fonts.h"
#include "ui/prompter/ScriptAnchor.h"
#include "ui/prompter/ScriptPreparer.h"
#include "ui/prompter/ScriptView.h"

#include "support/Wait.h"

#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class PrompterContentTest : public testing::Test
{
protected:
    // A script of `lines` lines, each a little different.
    static QString longScript(int lines)
    {
        QStringList text;
        for (int i = 1; i <= lines; ++i)
            text << QStringLiteral("Line %1 of the talk, with **bold** words.").arg(i);
        return text.join(QLatin1Char('\n'));
    }

    PrompterContentTest()
    {
        settings.width = 450;
        settings.height = 256;
        window = std::make_unique<PrompterWindow>(settings);
        window->updateFrame();
    }

    void show(const QString &text)
    {
        QSignalSpy rendered(window.get(), &PrompterWindow::textRendered);
        window->updateText(text);
        ASSERT_TRUE(testwait::forSignal(rendered));
    }

    ScriptView &view() const { return *window->findChild<ScriptView *>(); }
    QString stats() const
    {
        return window->findChild<QLabel *>(QStringLiteral("prompter_statsLabel"))->text();
    }
    QColor statsColour() const
    {
        return window->findChild<QLabel *>(QStringLiteral("prompter_statsLabel"))
            ->palette()
            .color(QPalette::WindowText);
    }

    // The reading time at the end of the statistics ("~2m5s"), in seconds.
    static int readingSeconds(const QString &label)
    {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("~(?:(\\d+)m)?(?:(\\d+)s)?$")).match(label);
        return m.captured(1).toInt() * 60 + m.captured(2).toInt();
    }

    // The paragraph at the view's top and how far into it, in tenths of its height.
    using Reading = std::pair<int, int>;
    Reading readingPlace() const
    {
        const std::optional<ScriptAnchor> at = ScriptAnchor::at(
            *view().document(), view().scrollPosition() - ScriptView::verticalInset);
        return at ? Reading{at->paragraph, int(std::lround(at->fraction * 10))} : Reading{-1, 0};
    }

    // Whether every paragraph in view breaks its lines where the whole text laid out at the
    // view's width and font breaks them; the number of paragraphs compared in `count`.
    testing::AssertionResult wrapsAsTheWholeText(const QString &text, int *count = nullptr) const
    {
        const QTextDocument &shown = *view().document();
        if (shown.textWidth() != view().textWidth())
            return testing::AssertionFailure()
                   << "laid out at " << shown.textWidth() << ", not at " << view().textWidth();
        ScriptPreparer::Request request;
        request.content = text;
        request.fontSize = settings.fontSize;
        request.textColor = PrompterWindow::scriptColor;
        request.textWidth = view().textWidth();
        request.logicalDpi = Fonts::logicalDpi();
        const std::unique_ptr<QTextDocument> whole =
            std::move(ScriptPreparer::build(request)->document);
        const double top = view().scrollPosition() - ScriptView::verticalInset;
        const int first = ScriptAnchor::at(shown, top)->paragraph;
        const int last = ScriptAnchor::at(shown, top + view().height())->paragraph;
        for (int paragraph = first; paragraph <= last; ++paragraph) {
            const QTextBlock a =
                shown.findBlockByNumber(paragraph - ScriptAnchor::firstParagraph(shown));
            const QTextBlock b = whole->findBlockByNumber(paragraph);
            if (a.text() != b.text())
                return testing::AssertionFailure() << "paragraph " << paragraph << " differs";
            const auto breaks = [](const QTextBlock &block) {
                std::vector<int> starts;
                for (int i = 0; i < block.layout()->lineCount(); ++i)
                    starts.push_back(block.layout()->lineAt(i).textStart());
                return starts;
            };
            if (breaks(a) != breaks(b))
                return testing::AssertionFailure()
                       << "paragraph " << paragraph << " breaks its lines elsewhere";
        }
        if (count)
            *count = last - first + 1;
        return testing::AssertionSuccess();
    }

    QTemporaryDir dir;
    AppSettings settings{dir.filePath(QStringLiteral("config.json"))};
    std::unique_ptr<PrompterWindow> window;
};
