#include "ui/prompter/DirectPresenter.h"

#include <gtest/gtest.h>

#include <vector>

TEST(DirectPresenterTest, AFrameShowsEveryRowWhereTheTextWasOrIs)
{
    // A row left out keeps what the window showed: text that moved out of it would stay.
    using Ink = RowBlend::Ink;
    const Ink none;
    struct Case
    {
        const char *what;
        std::vector<Ink> shown, written;
        std::vector<QRect> areas;
    };
    const std::vector<Case> cases = {
        {"gaps split the runs",
         {none, none, none, none, none, none},
         {none, none, {20, 300}, {22, 280}, none, {25, 200}},
         {QRect(20, 2, 280, 2), QRect(25, 5, 175, 1)}},
        {"a line moving up joins the rows it leaves",
         {none, none, none, {20, 300}, {20, 300}},
         {none, none, {20, 310}, {20, 310}, none},
         {QRect(20, 2, 290, 3)}},
        {"text that is gone is cleared", {{30, 40}, none}, {none, none}, {QRect(30, 0, 10, 1)}},
        {"a run reaching the last row", {none, {5, 6}}, {none, {1, 9}}, {QRect(1, 1, 8, 1)}},
        {"background everywhere", {none, none}, {none, none}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DirectPresenter::changedAreas(c.shown, c.written), c.areas) << c.what;
}
