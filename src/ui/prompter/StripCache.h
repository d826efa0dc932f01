#pragma once

#include "ui/prompter/RowBlend.h"

#include <QColor>
#include <QImage>

#include <functional>
#include <map>
#include <utility>
#include <vector>

// The picture of a document as opaque strips of device rows, rendered on demand, kept only
// around the rows last shown and rendered ahead for the neighbours: a long script rendered
// whole would take hundreds of megabytes. Each row's ink is found once, the first time the row
// is read, since the blend skips the background around the text and most rows are gaps.
class StripCache
{
    struct CachedStrip
    {
        QImage image;
        // Each row's ink (first < 0 until the row is read).
        std::vector<RowBlend::Ink> inks;
    };

public:
    // Device-pixel rows per strip.
    static constexpr int stripRows = 512;

    // What a strip is rendered for; a strip rendered for other values is of no use.
    struct Geometry
    {
        qreal devicePixelRatio = 1;
        // The view's width in points.
        int width = 0;
        QColor background{Qt::black};
        QColor textColor{Qt::white};
        bool operator==(const Geometry &) const = default;
    };
    // Strips rendered ahead, by index, for a document not shown yet.
    struct Strips
    {
        Geometry geometry;
        std::map<int, QImage> images;
    };

    // The device pixels that `length` points cover at `devicePixelRatio`.
    static int deviceLength(double length, qreal devicePixelRatio);
    // How many strips a picture `height` points high takes at `devicePixelRatio`.
    static int stripsFor(double height, qreal devicePixelRatio);
    // The first and last index (inclusive) of the strips a view `viewHeight` high shows at
    // `position` in a picture `height` points high, with the neighbours rendered next.
    static std::pair<int, int> stripsAround(double position, double viewHeight, double height,
                                            qreal devicePixelRatio);

    // Renders strip `index` for the geometry in use.
    using Renderer = std::function<QImage(int index, const Geometry &geometry)>;
    explicit StripCache(Renderer render);

    // Whether strips are held for a geometry yet (none before the first use()).
    bool hasGeometry() const { return m_geometry.devicePixelRatio > 0; }
    const Geometry &geometry() const { return m_geometry; }
    // The strips' width in device pixels.
    int deviceWidth() const { return m_deviceWidth; }
    // Drops every strip unless they are rendered for `geometry` already.
    void use(const Geometry &geometry);
    // Drops every strip, as after a change to what they show.
    void clear();
    // Takes strips rendered ahead for geometry(); true when it did.
    bool take(Strips strips);
    int size() const { return static_cast<int>(m_strips.size()); }

    // Strip `index`, rendered now if not held.
    const QImage &image(int index) { return strip(index).image; }

    // Where a pass over the rows took its last row from, so that the next rows need no lookup.
    class Reader
    {
    public:
        // Reads a picture of `count` strips.
        Reader(StripCache &cache, int count)
            : m_cache(cache)
            , m_count(count)
        {}
        // Device row `row` of the picture: a strip's row, or the background outside them.
        RowBlend::Row row(qint64 row);

    private:
        StripCache &m_cache;
        int m_count;
        qint64 m_index = -1;
        CachedStrip *m_strip = nullptr;
    };

    // Keeps the strips a frame of `rows` device rows from `firstRow` on read (with the row below
    // it, for the blend) and their neighbours, and drops the others. True when these are other
    // strips than the last frame's: the neighbours then want rendering ahead.
    bool shown(qint64 firstRow, int rows);
    // Renders the strip the picture moves into next, then the one it came from, of `count`.
    void renderAhead(int count);

private:
    CachedStrip &strip(int index);
    void forgetShown();

    Renderer m_render;
    Geometry m_geometry{0, 0};
    int m_deviceWidth = 0;
    std::map<int, CachedStrip> m_strips;
    // One row of background, for the rows outside the strips.
    std::vector<QRgb> m_backgroundRow;
    // The strips of the rows last shown.
    int m_shownFirst = 0;
    int m_shownLast = -1;
};
