#include "ui/prompter/StripCache.h"

#include <algorithm>
#include <cmath>

int StripCache::deviceLength(double length, qreal devicePixelRatio)
{
    return static_cast<int>(std::ceil(length * devicePixelRatio));
}

int StripCache::stripsFor(double height, qreal devicePixelRatio)
{
    return static_cast<int>(std::ceil(height * devicePixelRatio / stripRows));
}

std::pair<int, int> StripCache::stripsAround(double position, double viewHeight, double height,
                                             qreal devicePixelRatio)
{
    const double top = std::clamp(position, 0.0, std::max(height - viewHeight, 0.0));
    const int count = stripsFor(height, devicePixelRatio);
    const int first = static_cast<int>(std::floor(top * devicePixelRatio)) / stripRows;
    const int last = static_cast<int>(std::ceil((top + viewHeight) * devicePixelRatio)) / stripRows;
    return {std::max(first - 1, 0), std::min(last + 1, count - 1)};
}

StripCache::StripCache(Renderer render)
    : m_render(std::move(render))
{}

void StripCache::use(const Geometry &geometry)
{
    if (geometry == m_geometry)
        return;
    clear();
    m_geometry = geometry;
    m_deviceWidth = deviceLength(geometry.width, geometry.devicePixelRatio);
    m_backgroundRow.assign(static_cast<size_t>(std::max(m_deviceWidth, 0)),
                           geometry.background.rgb());
}

void StripCache::clear()
{
    m_strips.clear();
    // The next frame looks after the neighbouring strips again.
    m_shownLast = m_shownFirst - 1;
}

bool StripCache::take(Strips strips)
{
    if (strips.images.empty())
        return false;
    use(strips.geometry);
    clear();
    for (auto &[index, image] : strips.images)
        m_strips[index].image = std::move(image);
    return true;
}

StripCache::CachedStrip &StripCache::strip(int index)
{
    const auto found = m_strips.find(index);
    if (found != m_strips.end())
        return found->second;
    return m_strips.emplace(index, CachedStrip{m_render(index, m_geometry), {}}).first->second;
}

RowBlend::Row StripCache::Reader::row(qint64 row)
{
    const qint64 index = row / stripRows;
    if (row < 0 || index >= m_count)
        return {m_cache.m_backgroundRow.data(), {}};
    // Rendering a strip adds to the map, whose elements stay where they are.
    if (index != m_index) {
        m_index = index;
        m_strip = &m_cache.strip(static_cast<int>(index));
    }
    const QImage &image = m_strip->image;
    const int y = static_cast<int>(row % stripRows);
    const auto *pixels = reinterpret_cast<const QRgb *>(image.constScanLine(y));
    std::vector<RowBlend::Ink> &inks = m_strip->inks;
    if (inks.empty())
        inks.assign(stripRows, RowBlend::Ink{-1, -1});
    RowBlend::Ink &ink = inks[static_cast<size_t>(y)];
    if (ink.first < 0)
        ink = RowBlend::findInk(pixels, image.width(), m_cache.m_geometry.background.rgb());
    return {pixels, ink};
}

bool StripCache::shown(qint64 firstRow, int rows)
{
    const int first = static_cast<int>(firstRow / stripRows);
    const int last = static_cast<int>((firstRow + rows) / stripRows);
    // Auto-scroll shows a frame every refresh; the neighbours need looking after only when the
    // view has moved on to other strips, or the strips were dropped.
    if (first == m_shownFirst && last == m_shownLast)
        return false;
    m_shownFirst = first;
    m_shownLast = last;
    for (auto it = m_strips.begin(); it != m_strips.end();) {
        if (it->first < first - 1 || it->first > last + 1)
            it = m_strips.erase(it);
        else
            ++it;
    }
    return true;
}

void StripCache::renderAhead(int count)
{
    if (!hasGeometry() || m_deviceWidth <= 0)
        return;
    for (const int index : {m_shownLast + 1, m_shownFirst - 1}) {
        if (index >= 0 && index < count)
            strip(index);
    }
}
