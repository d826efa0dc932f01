#include "ui/prompter/ScriptView.h"

#include "platform/DirectFrames.h"
#include "ui/prompter/ScriptAnchor.h"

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
#include <limits>
#include <optional>

namespace {

constexpr double leftTextEdge = ScriptView::horizontalInset + ScriptView::lineFragmentPadding;

// Whether `size` points are whole device pixels at `dpr`: only then does each of the view's pixels
// fall on one pixel of the target, as writing the blend straight into it needs.
bool wholeDevicePixels(QSize size, qreal dpr)
{
    return StripCache::deviceLength(size.width(), dpr) == size.width() * dpr &&
           StripCache::deviceLength(size.height(), dpr) == size.height() * dpr;
}

// Blends within this distance of a whole device pixel are not worth a second slice.
constexpr double fractionEpsilon = 1e-4;

} // namespace

ScriptView::ScriptView(QWidget *parent)
    : QWidget(parent)
    , m_strips([this](int index, const StripCache::Geometry &geometry) {
        return renderStrip(*m_document, index, geometry);
    })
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
    // A document holding a part of the script has the space of the paragraphs left out above
    // it there too (ScriptAnchor::topOffset).
    const double top =
        ScriptAnchor::topOffset(document) + document.firstBlock().blockFormat().topMargin();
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
    setDocument(document, StripCache::Strips());
}

void ScriptView::setDocument(QTextDocument *document, StripCache::Strips strips)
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
    if (document && strips.geometry == stripGeometry())
        m_strips.take(std::move(strips));
    syncRange();
    if (document && document->textWidth() != textWidth())
        emit layoutOutdated();
}

bool ScriptView::laysOutHere(const QTextDocument &document)
{
    return document.textWidth() <= 0 || document.characterCount() <= relayoutLimit;
}

StripCache::Geometry ScriptView::stripGeometry() const
{
    // Before the first paint, the ratio of the screen the view is on.
    const qreal dpr =
        m_strips.hasGeometry() ? m_strips.geometry().devicePixelRatio : devicePixelRatioF();
    return {dpr, width(), m_background, m_textColor};
}

QImage ScriptView::renderStrip(const QTextDocument &document, int index,
                               const StripCache::Geometry &geometry)
{
    const qreal dpr = geometry.devicePixelRatio;
    QImage image(StripCache::deviceLength(geometry.width, dpr), StripCache::stripRows,
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    image.fill(geometry.background);
    QPainter painter(&image);
    const double top = index * StripCache::stripRows / dpr;
    painter.translate(leftTextEdge, verticalInset - top);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, geometry.textColor);
    context.clip =
        QRectF(-leftTextEdge, top - verticalInset, geometry.width, StripCache::stripRows / dpr);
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
    const double clamped = std::clamp(position, 0.0, scrollLimit());
    if (clamped == m_position)
        return;
    m_position = clamped;
    showMoved();
    emit scrollPositionChanged(m_position);
}

void ScriptView::setScrollEnd(double position)
{
    const double end = std::isfinite(position) ? std::max(position, 0.0) : 0.0;
    if (end == m_scrollEnd)
        return;
    m_scrollEnd = end;
    syncRange();
}

void ScriptView::syncRange()
{
    const double maximum = scrollLimit();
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
    update();
}

void ScriptView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()) {
        if (!m_document || laysOutHere(*m_document)) {
            if (m_document)
                m_document->setTextWidth(textWidth());
            invalidate();
        } else {
            // The strips of the old layout stay (stripWidth()); only what the window shows
            // is not known any more.
            if (m_document->textWidth() != textWidth())
                emit layoutOutdated();
            m_shownInks.clear();
            update();
        }
    }
    syncRange();
}

int ScriptView::stripWidth() const
{
    // A long document laid out for another width is shown as it is, clipped or padded, until
    // one laid out for this width replaces it: rendering its strips again for every width a
    // resize passes through would take the main thread a frame or more each time.
    if (m_document && !laysOutHere(*m_document) && m_document->textWidth() > 0 &&
        m_document->textWidth() != textWidth())
        return static_cast<int>(std::ceil(m_document->textWidth() + 2 * leftTextEdge));
    return width();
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
    return StripCache::stripsFor(documentHeight(), dpr);
}

int ScriptView::drawSlice(QPainter &painter, qint64 firstRow, int rows, qreal dpr)
{
    const int strips = stripCount(dpr);
    int t = 0;
    while (t < rows) {
        const qint64 source = firstRow + t;
        const int index = static_cast<int>(source / StripCache::stripRows);
        if (index >= strips)
            break;
        const int inStrip = static_cast<int>(source - qint64(index) * StripCache::stripRows);
        const int n = std::min(StripCache::stripRows - inStrip, rows - t);
        const QImage &image = m_strips.image(index);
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
    useStripGeometry(dpr);

    if (!m_document || m_strips.deviceWidth() <= 0) {
        if (!painter)
            painter.emplace(this);
        painter->fillRect(rect(), m_background);
        return;
    }

    const Placement at = placement(dpr);
    // Without a painter: beginning one on the view costs about as much as the blend's rows.
    // Only where all of the view is repainted and covers whole device pixels: the pixels of
    // anything else would need mapping to the device as Qt does for its clip.
    // Strips of another width than the view's (a long text's old layout) leave a part of the
    // view to the background, or reach past it: only a painter clips and fills.
    const int stripsWide = m_strips.geometry().width;
    const bool whole = event->region() == QRegion(rect()) && wholeDevicePixels(size(), dpr) &&
                       stripsWide == width();
    if (painter || !whole ||
        !blendIntoImage(target, QPointF(-redirection) * dpr, at.row, at.weight, at.rows, dpr)) {
        if (!painter)
            painter.emplace(this);
        // The strips are opaque, so only what lies below the end of the text needs the
        // background.
        if (stripsWide < width())
            painter->fillRect(QRectF(stripsWide, 0, width() - stripsWide, height()), m_background);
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

void ScriptView::useStripGeometry(qreal dpr)
{
    const StripCache::Geometry geometry{dpr, stripWidth(), m_background, m_textColor};
    if (geometry != m_strips.geometry()) {
        m_strips.use(geometry);
        m_shownInks.clear();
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
    const int weight = std::min(static_cast<int>(std::lround(fraction * RowBlend::weightOne)),
                                RowBlend::weightOne - 1);
    return {row, fraction, weight, StripCache::deviceLength(height(), dpr)};
}

void ScriptView::painted(const Placement &at)
{
    if (m_strips.shown(at.row, at.rows) && !m_prefetch.isActive())
        m_prefetch.start();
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
    // Whole device pixels only, as for the blend into the backing store, and strips as wide as
    // the view.
    if (!wholeDevicePixels(size(), dpr) || stripWidth() != width())
        return false;
    useStripGeometry(dpr);
    const Placement at = placement(dpr);
    QImage *image = m_frames->beginFrame(QSize(m_strips.deviceWidth(), at.rows));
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

    const QRect area = QRect(at, QSize(m_strips.deviceWidth(), rows)) & image->rect();
    StripCache::Reader picture(m_strips, stripCount(dpr));
    uchar *bits = image->bits();
    const qsizetype stride = image->bytesPerLine();
    const int column = area.left() - at.x();
    const int width = area.width();
    const QRgb background = m_background.rgb();
    if (written)
        written->assign(static_cast<size_t>(rows), Ink{});
    const RowBlend::Kernel kernel = RowBlend::fastest();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const int viewRow = y - at.y();
        const qint64 source = firstRow + viewRow;
        const RowBlend::Row above = picture.row(source);
        const RowBlend::Row below = weight != 0 ? picture.row(source + 1) : RowBlend::Row{};
        const Ink ink = RowBlend::inkBetween(above, below, column, width);
        if (!ink.isEmpty() && written)
            (*written)[static_cast<size_t>(viewRow)] = {area.left() + ink.first,
                                                        area.left() + ink.last};
        // Rows of background that show background already are left as they are.
        if (ink.isEmpty() && shown && (*shown)[static_cast<size_t>(viewRow)].isEmpty())
            continue;
        RowBlend::blendInk(reinterpret_cast<QRgb *>(bits + y * stride) + area.left(), above, below,
                           column, width, ink, weight, background, kernel);
    }
    return true;
}

void ScriptView::prefetch()
{
    if (m_document && m_strips.hasGeometry())
        m_strips.renderAhead(stripCount(m_strips.geometry().devicePixelRatio));
}
