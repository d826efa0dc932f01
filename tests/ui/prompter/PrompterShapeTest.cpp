#include "ui/prompter/PrompterShape.h"

#include <gtest/gtest.h>

TEST(PrompterShape, TheRegionCutsOnlyTheBottomCorners)
{
    const QRegion expanded = PrompterShape::region({600, 200}, 16);
    const struct
    {
        QPoint point;
        bool inside;
    } points[] = {{{0, 0}, true},      {{599, 0}, true},   {{0, 183}, true},    {{300, 199}, true},
                  {{5, 194}, true},    {{0, 199}, false},  {{599, 199}, false}, {{2, 197}, false},
                  {{597, 197}, false}, {{600, 100}, false}};
    for (const auto &p : points)
        EXPECT_EQ(expanded.contains(p.point), p.inside) << p.point.x() << "," << p.point.y();
    EXPECT_EQ(PrompterShape::region({600, 37}, 0), QRegion(0, 0, 600, 37)) << "collapsed";
    // Never more radius than the window has room for.
    EXPECT_EQ(PrompterShape::region({20, 10}, 16).boundingRect(), QRect(0, 0, 20, 10));
}

TEST(PrompterShape, TheOutlineRoundsOnlyTheBottomCornersWithinTheWindow)
{
    const QPainterPath expanded = PrompterShape::outline(QRectF(0, 0, 600, 200), 16);
    EXPECT_EQ(expanded.boundingRect(), QRectF(0, 0, 600, 200));
    for (const QPointF inside :
         {QPointF(0.5, 0.5), QPointF(599.5, 0.5), QPointF(300, 199.5), QPointF(5, 194)})
        EXPECT_TRUE(expanded.contains(inside)) << inside.x() << "," << inside.y();
    for (const QPointF outside : {QPointF(0.5, 199.5), QPointF(599.5, 199.5), QPointF(2, 197)})
        EXPECT_FALSE(expanded.contains(outside)) << outside.x() << "," << outside.y();
    // Never more radius than the window has room for, and square without one.
    EXPECT_EQ(PrompterShape::outline(QRectF(0, 0, 20, 10), 16).boundingRect(),
              QRectF(0, 0, 20, 10));
    EXPECT_TRUE(PrompterShape::outline(QRectF(0, 0, 600, 37), 0).contains(QPointF(0.5, 36.5)));
}
