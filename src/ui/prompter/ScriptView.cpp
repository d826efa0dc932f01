#include "ui/prompter/ScriptView.h"

#include "platform/DirectFrames.h"

#include <QTextBlock>
#include <QTextFrame>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QResizeEvent>
#include <QTextDocument>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr double leftTextEdge = ScriptView::horizontalInset + ScriptView::lineFragmentPadding;

// The device pixels that `length` points cover at `dpr`.
int deviceLength(double length, qreal dpr)
{
    return static_cast<int>(std::ceil(length * dpr));
}

// Whether `size` points are whole device pixels at `dpr`: only then does each of the view's pixels
// fall on one pixel of the target, as writing the blend straight into it needs.
bool wholeDevicePixels(QSize size, qreal dpr)
{
    return deviceLength(size.width(), dpr) == size.width() * dpr &&
           deviceLength(size.height(), dpr) == size.height() * dpr;
}

// How many strips a document `documentHeight` points high takes at `dpr`.
int stripsFor(double documentHeight, qreal dpr)
{
    return static_cast<int>(std::ceil(documentHeight * dpr / ScriptView::stripRows));
}

// Blends within this distance of a whole device pixel are not worth a second slice.
constexpr double fractionEpsilon = 1e-4;

// Weights of the second row are in 1/32768, below 1: what one 16-bit multiply can take.
constexpr int weightOne = 32768;

// dst = a + (b − a)·w / 32768 per channel, rounded to nearest.
void blendRowPortable(QRgb *dst, const QRgb *a, const QRgb *b, int n, int w)
{
    int i = 0;
#ifdef __SSE2__
    // Without a rounding 16-bit multiply: (a·(256 − v) + b·v + 128) / 256 with v = w / 128,
    // whose products stay within 16 bits since the two weights add up to 256.
    const int v = (w + 64) >> 7;
    const __m128i wb = _mm_set1_epi16(static_cast<short>(v));
    const __m128i wa = _mm_set1_epi16(static_cast<short>(256 - v));
    const __m128i half = _mm_set1_epi16(128);
    const __m128i zero = _mm_setzero_si128();
    const auto mix = [&](__m128i x, __m128i y) {
        return _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(x, wa), _mm_mullo_epi16(y, wb)), half), 8);
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i));
        const __m128i low = mix(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero));
        const __m128i high = mix(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), _mm_packus_epi16(low, high));
    }
#endif
    for (; i < n; ++i) {
        QRgb mixed = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const int x = static_cast<int>((a[i] >> shift) & 0xff);
            const int y = static_cast<int>((b[i] >> shift) & 0xff);
            mixed |= static_cast<QRgb>(x + (((y - x) * w + weightOne / 2) >> 15)) << shift;
        }
        dst[i] = mixed;
    }
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
__attribute__((target("avx2"))) inline __m256i mixAvx2(__m256i x, __m256i y, __m256i weight)
{
    return _mm256_add_epi16(x, _mm256_mulhrs_epi16(_mm256_sub_epi16(y, x), weight));
}

// Eight pixels from `i` on.
__attribute__((target("avx2"))) inline void blendEightAvx2(QRgb *dst, const QRgb *a, const QRgb *b,
                                                           int i, __m256i weight)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + i));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + i));
    // Unpacking and packing work within each 128-bit lane, so the pixels keep their order.
    const __m256i low =
        mixAvx2(_mm256_unpacklo_epi8(x, zero), _mm256_unpacklo_epi8(y, zero), weight);
    const __m256i high =
        mixAvx2(_mm256_unpackhi_epi8(x, zero), _mm256_unpackhi_epi8(y, zero), weight);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + i), _mm256_packus_epi16(low, high));
}

// Eight pixels a step, one rounding multiply per channel: about twice the speed of the SSE2
// loop, and auto-scroll runs it over the whole view every frame.
__attribute__((target("avx2"))) void blendRowAvx2(QRgb *dst, const QRgb *a, const QRgb *b, int n,
                                                  int w)
{
    if (n < 8) {
        blendRowPortable(dst, a, b, n, w);
        return;
    }
    const __m256i weight = _mm256_set1_epi16(static_cast<short>(w));
    for (int i = 0; i + 8 <= n; i += 8)
        blendEightAvx2(dst, a, b, i, weight);
    // The last pixels as the last eight, some of them again: the target is not a source.
    if (n % 8 != 0)
        blendEightAvx2(dst, a, b, n - 8, weight);
}

using BlendRow = void (*)(QRgb *, const QRgb *, const QRgb *, int, int);
const BlendRow blendRow = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? blendRowAvx2 : blendRowPortable;
}();
#else
constexpr auto blendRow = blendRowPortable;
#endif

} // namespace

ScriptView::ScriptView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("prompter_textView"));
    // Every pixel is painted each frame from opaque strips.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_prefetch.setSingleShot(true);
    m_prefetch.setInterval(0);
    connect(&m_prefetch, &QTimer::timeout, this, &ScriptView::prefetch);
    m_rangeCheck.setSingleShot(true);
    m_rangeCheck.setInterval(0);
    connect(&m_rangeCheck, &QTimer::timeout, this, &ScriptView::syncRange);
    // Its own native window is what the direct frames are shown in. Only the view's: Qt would
    // make its siblings native too, to keep their stacking, but none overlaps it.
    if (DirectFrames::isSupported()) {
        const bool siblings =
            !QCoreApplication::testAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
        QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
        setAttribute(Qt::WA_NativeWindow);
        QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, !siblings);
    }
}

ScriptView::~ScriptView() = default;

double ScriptView::textWidth() const
{
    return std::max(width() - 2 * leftTextEdge, 0.0);
}

void ScriptView::prepareDocument(QTextDocument &document, double width)
{
    if (document.documentMargin() != 0)
        document.setDocumentMargin(0);
    // Qt's layout drops the top margin of a document's first paragraph, which the script's
    // styles rely on (a first heading's space above, the centred paste hint), so that margin is
    // carried by the root frame instead.
    const double top = document.firstBlock().blockFormat().topMargin();
    QTextFrameFormat frame = document.rootFrame()->frameFormat();
    if (frame.topMargin() != top) {
        frame.setTopMargin(top);
        document.rootFrame()->setFrameFormat(frame);
    }
    if (document.textWidth() != width)
        document.setTextWidth(width);
}

void ScriptView::setDocument(QTextDocument *document)
{
    setDocument(document, Strips());
}

void ScriptView::setDocument(QTextDocument *document, Strips strips)
{
    if (document == m_document)
        return;
    QTextDocument *previous = m_document;
    m_document = document;
    if (document) {
        document->setParent(this);
        prepareDocument(*document, laysOutHere(*document) ? textWidth() : document->textWidth());
        connect(document, &QTextDocument::contentsChanged, this, [this] {
            invalidate();
            m_rangeCheck.start();
        });
    }
    if (previous && previous->parent() == this) {
        if (retireDocument) {
            previous->disconnect(this);
            previous->setParent(nullptr);
            retireDocument(previous);
        } else {
            delete previous;
        }
    }
    invalidate();
    if (document && !strips.images.empty() && strips.geometry == stripGeometry()) {
        for (auto &[index, image] : strips.images)
            m_strips[index].image = std::move(image);
        m_stripDpr = strips.geometry.devicePixelRatio;
        m_stripWidth = deviceLength(width(), m_stripDpr);
    }
    syncRange();
    if (document && document->textWidth() != textWidth())
        emit layoutOutdated();
}

bool ScriptView::laysOutHere(const QTextDocument &document)
{
    return document.textWidth() <= 0 || document.characterCount() <= relayoutLimit;
}

ScriptView::StripGeometry ScriptView::stripGeometry() const
{
    // Before the first paint, the ratio of the screen the view is on.
    const qreal dpr = m_stripDpr > 0 ? m_stripDpr : devicePixelRatioF();
    return {dpr, width(), m_background, m_textColor};
}

std::pair<int, int> ScriptView::stripsAround(double position, double viewHeight,
                                             double documentHeight, qreal devicePixelRatio)
{
    const double top = std::clamp(position, 0.0, std::max(documentHeight - viewHeight, 0.0));
    const int count = stripsFor(documentHeight, devicePixelRatio);
    const int first = static_cast<int>(std::floor(top * devicePixelRatio)) / stripRows;
    const int last = static_cast<int>(std::ceil((top + viewHeight) * devicePixelRatio)) / stripRows;
    return {std::max(first - 1, 0), std::min(last + 1, count - 1)};
}

QImage ScriptView::renderStrip(const QTextDocument &document, int index,
                               const StripGeometry &geometry)
{
    const qreal dpr = geometry.devicePixelRatio;
    QImage image(deviceLength(geometry.width, dpr), stripRows, QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    image.fill(geometry.background);
    QPainter painter(&image);
    const double top = index * stripRows / dpr;
    painter.translate(leftTextEdge, verticalInset - top);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, geometry.textColor);
    context.clip = QRectF(-leftTextEdge, top - verticalInset, geometry.width, stripRows / dpr);
    document.documentLayout()->draw(&painter, context);
    painter.end();
    return image;
}

void ScriptView::setDefaultTextColor(const QColor &color)
{
    m_textColor = color;
    invalidate();
}

void ScriptView::setBackgroundColor(const QColor &color)
{
    m_background = color;
    invalidate();
}

double ScriptView::documentHeight() const
{
    if (!m_document)
        return 0;
    // A hidden view gets its resize event only when shown; the height must follow already.
    if (m_document->textWidth() != textWidth() && laysOutHere(*m_document))
        m_document->setTextWidth(textWidth());
    return documentHeight(*m_document);
}

double ScriptView::documentHeight(const QTextDocument &document)
{
    return document.documentLayout()->documentSize().height() + 2 * verticalInset;
}

double ScriptView::maximumScrollPosition() const
{
    return std::max(documentHeight() - height(), 0.0);
}

void ScriptView::setScrollPosition(double position)
{
    const double clamped = std::clamp(position, 0.0, maximumScrollPosition());
    if (clamped == m_position)
        return;
    m_position = clamped;
    showMoved();
    emit scrollPositionChanged(m_position);
}

void ScriptView::syncRange()
{
    const double maximum = maximumScrollPosition();
    if (maximum != m_lastMaximum) {
        m_lastMaximum = maximum;
        emit scrollRangeChanged(maximum);
    }
    setScrollPosition(m_position);
}

void ScriptView::invalidate()
{
    m_strips.clear();
    // What the window shows came from the old strips, whose background may differ.
    m_shownInks.clear();
    // The next paint looks after the neighbouring strips again.
    m_visibleLast = m_visibleFirst - 1;
    update();
}

void ScriptView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()) {
        if (m_document && laysOutHere(*m_document))
            m_document->setTextWidth(textWidth());
        else if (m_document && m_document->textWidth() != textWidth())
            emit layoutOutdated();
        invalidate();
    }
    syncRange();
}

void ScriptView::wheelEvent(QWheelEvent *event)
{
    // Ctrl + wheel is the window's own gesture.
    if (event->modifiers() & Qt::ControlModifier) {
        event->ignore();
        return;
    }
    const double delta =
        !event->pixelDelta().isNull()
            ? event->pixelDelta().y()
            : event->angleDelta().y() / 120.0 * QApplication::wheelScrollLines() * wheelLineStep;
    if (delta == 0) {
        event->ignore();
        return;
    }
    // A positive delta moves toward the beginning of the text.
    setScrollPosition(m_position - delta);
    event->accept();
    emit userScrolled();
}

int ScriptView::stripCount(qreal dpr) const
{
    return stripsFor(documentHeight(), dpr);
}

ScriptView::CachedStrip &ScriptView::strip(int index, qreal dpr)
{
    const auto found = m_strips.find(index);
    if (found != m_strips.end())
        return found->second;

    return m_strips
        .emplace(index, CachedStrip{renderStrip(*m_document, index,
                                                {dpr, width(), m_background, m_textColor}),
                                    {}})
        .first->second;
}

int ScriptView::drawSlice(QPainter &painter, qint64 firstRow, int rows, qreal dpr)
{
    const int strips = stripCount(dpr);
    int t = 0;
    while (t < rows) {
        const qint64 source = firstRow + t;
        const int index = static_cast<int>(source / stripRows);
        if (index >= strips)
            break;
        const int inStrip = static_cast<int>(source - qint64(index) * stripRows);
        const int n = std::min(stripRows - inStrip, rows - t);
        const QImage &image = strip(index, dpr).image;
        painter.drawImage(QRectF(0, t / dpr, image.width() / dpr, n / dpr), image,
                          QRectF(0, inStrip, image.width(), n));
        t += n;
    }
    return t;
}

void ScriptView::paintEvent(QPaintEvent *event)
{
    m_shownInks.clear();
    // The ratio of what is painted on: the backing store, or a grab at another ratio. While Qt
    // paints the view into either, it redirects the view there; otherwise a painter finds it.
    QPoint redirection;
    QPaintDevice *target = redirected(&redirection);
    std::optional<QPainter> painter;
    if (!target) {
        painter.emplace(this);
        target = painter->paintEngine() ? painter->paintEngine()->paintDevice() : nullptr;
    }
    const qreal dpr = target ? target->devicePixelRatio() : devicePixelRatioF();
    const int deviceWidth = deviceLength(width(), dpr);
    useStripGeometry(dpr, deviceWidth);

    if (!m_document || deviceWidth <= 0) {
        if (!painter)
            painter.emplace(this);
        painter->fillRect(rect(), m_background);
        return;
    }

    const Placement at = placement(dpr);
    // Without a painter: beginning one on the view costs about as much as the blend's rows.
    // Only where all of the view is repainted and covers whole device pixels: the pixels of
    // anything else would need mapping to the device as Qt does for its clip.
    const bool whole = event->region() == QRegion(rect()) && wholeDevicePixels(size(), dpr);
    if (painter || !whole ||
        !blendIntoImage(target, QPointF(-redirection) * dpr, at.row, at.weight, at.rows, dpr)) {
        if (!painter)
            painter.emplace(this);
        // The strips are opaque, so only what lies below the end of the text needs the
        // background.
        const int drawn = drawSlice(*painter, at.row, at.rows, dpr);
        if (drawn < at.rows)
            painter->fillRect(QRectF(0, drawn / dpr, width(), height() - drawn / dpr),
                              m_background);
        if (at.fraction > 0) {
            painter->setOpacity(at.fraction);
            drawSlice(*painter, at.row + 1, at.rows, dpr);
        }
    }
    painted(at);
}

void ScriptView::useStripGeometry(qreal dpr, int deviceWidth)
{
    if (dpr != m_stripDpr || deviceWidth != m_stripWidth) {
        m_strips.clear();
        m_shownInks.clear();
        m_visibleLast = m_visibleFirst - 1;
        m_stripDpr = dpr;
        m_stripWidth = deviceWidth;
    }
}

ScriptView::Placement ScriptView::placement(qreal dpr) const
{
    const double devicePosition = m_position * dpr;
    qint64 row = static_cast<qint64>(std::floor(devicePosition));
    double fraction = devicePosition - row;
    if (fraction < fractionEpsilon) {
        fraction = 0;
    } else if (fraction > 1 - fractionEpsilon) {
        ++row;
        fraction = 0;
    }
    const int weight = std::min(static_cast<int>(std::lround(fraction * weightOne)), weightOne - 1);
    return {row, fraction, weight, deviceLength(height(), dpr)};
}

void ScriptView::painted(const Placement &at)
{
    const int first = static_cast<int>(at.row / stripRows);
    const int last = static_cast<int>((at.row + at.rows) / stripRows);
    // Auto-scroll paints every frame; the neighbours need looking after only when the view
    // has moved on to other strips, or the strips were dropped.
    if (first != m_visibleFirst || last != m_visibleLast) {
        m_visibleFirst = first;
        m_visibleLast = last;
        keepStrips(first - 1, last + 1);
        if (!m_prefetch.isActive())
            m_prefetch.start();
    }
}

void ScriptView::showMoved()
{
    if (!presentDirectly())
        update();
}

bool ScriptView::presentDirectly()
{
    if (!testAttribute(Qt::WA_NativeWindow) || !isVisible() || !m_document ||
        (overlayShowing && overlayShowing()))
        return false;
    QWindow *window = windowHandle();
    if (!window || !window->isExposed())
        return false;
    if (!m_framesTried) {
        m_framesTried = true;
        m_frames = DirectFrames::create(window);
        // An expose makes Qt show the view from its backing store, which direct frames have
        // left behind: the view is repainted there first.
        if (m_frames)
            window->installEventFilter(this);
    }
    if (!m_frames)
        return false;
    const qreal dpr = window->devicePixelRatio();
    // Whole device pixels only, as for the blend into the backing store.
    if (!wholeDevicePixels(size(), dpr))
        return false;
    const int deviceWidth = deviceLength(width(), dpr);
    useStripGeometry(dpr, deviceWidth);
    const Placement at = placement(dpr);
    QImage *image = m_frames->beginFrame(QSize(deviceWidth, at.rows));
    if (!image)
        return false;
    image->setDevicePixelRatio(dpr);
    // What the window shows is known after a direct frame of this size; a paint through Qt
    // forgets it, and the next frame is then shown whole.
    const bool known = m_shownInks.size() == static_cast<size_t>(at.rows);
    if (!blendIntoImage(image, QPointF(), at.row, at.weight, at.rows, dpr,
                        known ? &m_shownInks : nullptr, &m_frameInks))
        return false;
    if (known)
        m_frames->present(changedAreas(m_shownInks, m_frameInks));
    else
        m_frames->present();
    m_shownInks.swap(m_frameInks);
    painted(at);
    return true;
}

std::vector<QRect> ScriptView::changedAreas(const std::vector<Ink> &shown,
                                            const std::vector<Ink> &written)
{
    std::vector<QRect> areas;
    Ink run;
    int runStart = -1;
    const auto close = [&](int end) {
        if (runStart >= 0)
            areas.emplace_back(run.first, runStart, run.last - run.first, end - runStart);
        runStart = -1;
    };
    const int rows = static_cast<int>(std::min(shown.size(), written.size()));
    for (int y = 0; y < rows; ++y) {
        int first = std::numeric_limits<int>::max();
        int last = std::numeric_limits<int>::min();
        for (const Ink &ink : {shown[static_cast<size_t>(y)], written[static_cast<size_t>(y)]}) {
            if (!ink.isEmpty()) {
                first = std::min(first, ink.first);
                last = std::max(last, ink.last);
            }
        }
        if (first >= last) {
            close(y);
            continue;
        }
        if (runStart < 0) {
            runStart = y;
            run = {first, last};
        } else {
            run = {std::min(run.first, first), std::max(run.last, last)};
        }
    }
    close(rows);
    return areas;
}

bool ScriptView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose && watched == windowHandle()) {
        // The server may have cleared the window: the next direct frame shows all of it.
        m_shownInks.clear();
        update();
    }
    return QWidget::eventFilter(watched, event);
}

ScriptView::Row ScriptView::pictureRow(qint64 row, qreal dpr, int strips, LastStrip &from)
{
    const qint64 index = row / stripRows;
    if (row < 0 || index >= strips)
        return {m_backgroundRow.data(), {}};
    // Rendering a strip adds to the map, whose elements stay where they are.
    if (index != from.index)
        from = {index, &strip(static_cast<int>(index), dpr)};
    const QImage &image = from.strip->image;
    const int y = static_cast<int>(row % stripRows);
    const auto *pixels = reinterpret_cast<const QRgb *>(image.constScanLine(y));
    std::vector<Ink> &inks = from.strip->inks;
    if (inks.empty())
        inks.assign(stripRows, Ink{-1, -1});
    Ink &ink = inks[static_cast<size_t>(y)];
    if (ink.first < 0) {
        const QRgb background = m_background.rgb();
        const int width = image.width();
        int first = 0;
        while (first < width && pixels[first] == background)
            ++first;
        int last = width;
        while (last > first && pixels[last - 1] == background)
            --last;
        ink = first < last ? Ink{first, last} : Ink{};
    }
    return {pixels, ink};
}

bool ScriptView::blendIntoImage(QPaintDevice *device, QPointF origin, qint64 firstRow, int weight,
                                int rows, qreal dpr, const std::vector<Ink> *shown,
                                std::vector<Ink> *written)
{
    if (device->devType() != QInternal::Image || std::round(origin.x()) != origin.x() ||
        std::round(origin.y()) != origin.y())
        return false;
    const QPoint at = origin.toPoint();
    auto *image = static_cast<QImage *>(device);
    // Strip pixels are 0xffRRGGBB, which both formats read the same. A shared image would be
    // copied by bits(), away from what the backing store shows.
    if ((image->format() != QImage::Format_RGB32 &&
         image->format() != QImage::Format_ARGB32_Premultiplied) ||
        !image->isDetached() || image->devicePixelRatio() != dpr)
        return false;

    const QRect area = QRect(at, QSize(m_stripWidth, rows)) & image->rect();
    if (m_backgroundRow.size() != static_cast<size_t>(m_stripWidth) ||
        (!m_backgroundRow.empty() && m_backgroundRow.front() != m_background.rgb()))
        m_backgroundRow.assign(static_cast<size_t>(m_stripWidth), m_background.rgb());

    const int strips = stripCount(dpr);
    uchar *bits = image->bits();
    const qsizetype stride = image->bytesPerLine();
    const int column = area.left() - at.x();
    const int width = area.width();
    const QRgb background = m_background.rgb();
    if (written)
        written->assign(static_cast<size_t>(rows), Ink{});
    LastStrip from;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const int viewRow = y - at.y();
        const qint64 source = firstRow + viewRow;
        const Row above = pictureRow(source, dpr, strips, from);
        const Row below = weight != 0 ? pictureRow(source + 1, dpr, strips, from) : Row{};
        // Where both rows are background, so is their blend: only the ink between is mixed.
        int first = width;
        int last = 0;
        for (const Ink &ink : {above.ink, below.ink}) {
            if (!ink.isEmpty()) {
                first = std::min(first, ink.first - column);
                last = std::max(last, ink.last - column);
            }
        }
        first = std::max(first, 0);
        last = std::min(last, width);
        const bool blank = first >= last;
        if (!blank && written)
            (*written)[static_cast<size_t>(viewRow)] = {area.left() + first, area.left() + last};
        if (blank && shown && (*shown)[static_cast<size_t>(viewRow)].isEmpty())
            continue;
        auto *target = reinterpret_cast<QRgb *>(bits + y * stride) + area.left();
        if (weight == 0) {
            std::memcpy(target, above.pixels + column, width * sizeof(QRgb));
            continue;
        }
        if (blank) {
            std::fill_n(target, width, background);
            continue;
        }
        std::fill_n(target, first, background);
        blendRow(target + first, above.pixels + column + first, below.pixels + column + first,
                 last - first, weight);
        std::fill_n(target + last, width - last, background);
    }
    return true;
}

void ScriptView::keepStrips(int first, int last)
{
    for (auto it = m_strips.begin(); it != m_strips.end();) {
        if (it->first < first || it->first > last)
            it = m_strips.erase(it);
        else
            ++it;
    }
}

void ScriptView::prefetch()
{
    if (!m_document || m_stripDpr <= 0 || m_stripWidth <= 0)
        return;
    // The strip the text is scrolling into, then the one it came from.
    const int strips = stripCount(m_stripDpr);
    for (const int index : {m_visibleLast + 1, m_visibleFirst - 1}) {
        if (index >= 0 && index < strips)
            strip(index, m_stripDpr);
    }
}
