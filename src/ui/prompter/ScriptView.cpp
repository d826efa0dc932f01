#include "ui/prompter/ScriptView.h"

#include <QTextBlock>
#include <QTextFrame>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QResizeEvent>
#include <QTextDocument>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double leftTextEdge = ScriptView::horizontalInset + ScriptView::lineFragmentPadding;

// Blends within this distance of a whole device pixel are not worth a second slice.
constexpr double fractionEpsilon = 1e-4;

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
        m_strips = std::move(strips.images);
        m_stripDpr = strips.geometry.devicePixelRatio;
        m_stripWidth = static_cast<int>(std::ceil(width() * m_stripDpr));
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
    const int count = static_cast<int>(std::ceil(documentHeight * devicePixelRatio / stripRows));
    const int first = static_cast<int>(std::floor(top * devicePixelRatio)) / stripRows;
    const int last = static_cast<int>(std::ceil((top + viewHeight) * devicePixelRatio)) / stripRows;
    return {std::max(first - 1, 0), std::min(last + 1, count - 1)};
}

QImage ScriptView::renderStrip(const QTextDocument &document, int index,
                               const StripGeometry &geometry)
{
    const qreal dpr = geometry.devicePixelRatio;
    QImage image(static_cast<int>(std::ceil(geometry.width * dpr)), stripRows,
                 QImage::Format_RGB32);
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
    return m_document->documentLayout()->documentSize().height() + 2 * verticalInset;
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
    update();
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
    return static_cast<int>(std::ceil(documentHeight() * dpr / stripRows));
}

const QImage &ScriptView::strip(int index, qreal dpr)
{
    const auto found = m_strips.find(index);
    if (found != m_strips.end())
        return found->second;

    return m_strips
        .emplace(index, renderStrip(*m_document, index, {dpr, width(), m_background, m_textColor}))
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
        const QImage &image = strip(index, dpr);
        painter.drawImage(QRectF(0, t / dpr, image.width() / dpr, n / dpr), image,
                          QRectF(0, inStrip, image.width(), n));
        t += n;
    }
    return t;
}

void ScriptView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The ratio of what is painted on: the backing store, or a grab at another ratio.
    const QPaintDevice *device =
        painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    const qreal dpr = device ? device->devicePixelRatio() : devicePixelRatioF();
    const int deviceWidth = static_cast<int>(std::ceil(width() * dpr));
    if (dpr != m_stripDpr || deviceWidth != m_stripWidth) {
        m_strips.clear();
        m_visibleLast = m_visibleFirst - 1;
        m_stripDpr = dpr;
        m_stripWidth = deviceWidth;
    }

    if (!m_document || deviceWidth <= 0) {
        painter.fillRect(rect(), m_background);
        return;
    }

    const double devicePosition = m_position * dpr;
    qint64 row = static_cast<qint64>(std::floor(devicePosition));
    double fraction = devicePosition - row;
    if (fraction < fractionEpsilon) {
        fraction = 0;
    } else if (fraction > 1 - fractionEpsilon) {
        ++row;
        fraction = 0;
    }
    const int rows = static_cast<int>(std::ceil(height() * dpr));

    // The strips are opaque, so only what lies below the end of the text needs the background.
    const int drawn = drawSlice(painter, row, rows, dpr);
    if (drawn < rows)
        painter.fillRect(QRectF(0, drawn / dpr, width(), height() - drawn / dpr), m_background);
    if (fraction > 0) {
        painter.setOpacity(fraction);
        drawSlice(painter, row + 1, rows, dpr);
    }

    const int first = static_cast<int>(row / stripRows);
    const int last = static_cast<int>((row + rows) / stripRows);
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
