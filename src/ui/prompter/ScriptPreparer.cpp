#include "ui/prompter/ScriptPreparer.h"

#include "platform/MemoryPolicy.h"
#include "render/MarkdownRenderer.h"
#include "sources/ScriptWords.h"
#include "ui/Fonts.h"
#include "ui/prompter/ScriptView.h"
#include "ui/prompter/StyledTextDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

#include <algorithm>

namespace {

void mapWordsAndHeadings(ScriptPreparer::Result &result)
{
    result.paceMap = PaceMap::fromDocument(*result.document, ScriptView::verticalInset);
    result.sections = ScriptSections::fromDocument(*result.document, ScriptView::verticalInset);
}

// Two centred lines, the first pushed down so that the pair sits in the middle of the view.
void fillPlaceholder(QTextDocument &document, double viewHeight)
{
    document.setUndoRedoEnabled(false);
    document.setDefaultFont(Fonts::defaultFont());
    QTextCursor cursor(&document);

    const double top = std::max((viewHeight - 60) * 0.5, 0.0);
    QTextBlockFormat first;
    first.setAlignment(Qt::AlignHCenter);
    first.setTopMargin(top);
    cursor.setBlockFormat(first);
    QTextCharFormat big;
    big.setFont(Fonts::font(FontDescriptor::system(28, FontDescriptor::Weight::Medium)));
    big.setForeground(QColor::fromRgbF(1, 1, 1, 0.5f));
    cursor.insertText(QStringLiteral("Ctrl+V"), big);

    QTextBlockFormat second;
    second.setAlignment(Qt::AlignHCenter);
    second.setLineHeight(8, QTextBlockFormat::LineDistanceHeight);
    cursor.insertBlock(second, QTextCharFormat());
    QTextCharFormat small;
    small.setFont(Fonts::font(FontDescriptor::system(14, FontDescriptor::Weight::Regular)));
    small.setForeground(QColor::fromRgbF(1, 1, 1, 0.3f));
    cursor.insertText(QStringLiteral("to paste"), small);
}

// Removes the paragraphs from `block` on and ends the document with the cut notice.
void cutFrom(QTextDocument &document, const QTextBlock &block)
{
    QTextCursor cursor(&document);
    // In one edit block: a cursor moved outside one finds its x on the line it lands on, which
    // lays the document out up to there, past the limit.
    cursor.beginEditBlock();
    cursor.setPosition(block.position() - 1);
    cursor.setPosition(document.characterCount() - 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    QTextBlockFormat format;
    format.setTopMargin(block.blockFormat().topMargin());
    format.setAlignment(Qt::AlignHCenter);
    cursor.insertBlock(format, block.charFormat());
    QTextCharFormat text = block.charFormat();
    text.setFontItalic(true);
    cursor.insertText(ScriptPreparer::cutNotice(), text);
    cursor.endEditBlock();
}

// Lays the whole document out, a slice of blocks at a time so that `stop` is heard. Qt's own
// layout of a large document goes on lazily from a timer of the thread that owns it; done here,
// nothing is left for the main thread. Paragraphs reaching below `maximumHeight` are cut off.
bool layOut(QTextDocument &document, double maximumHeight, const std::function<bool()> &stop)
{
    constexpr int blocksPerStep = 256;
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    int count = 0;
    const QTextBlock first = document.firstBlock();
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        // Every block is measured, not every step's last: a step of tall blocks could pass the
        // point where Qt's layout no longer ends.
        if (block != first && layout->blockBoundingRect(block).bottom() > maximumHeight) {
            cutFrom(document, block);
            break;
        }
        if (++count % blocksPerStep == 0 && stop && stop())
            return false;
    }
    layout->documentSize();
    return !(stop && stop());
}

// The first paragraphs of `styled`, enough to cover the view a few times over from the scroll
// position; more each round until they do, with the request and count of `whole`. Nullopt when
// stopped; no document when the preview would hold about the whole text; complete when one
// paragraph too long to leave out makes it the whole text.
std::optional<ScriptPreparer::Result> buildPreview(const ScriptPreparer::Result &whole,
                                                   const StyledText &styled,
                                                   const std::function<bool()> &stop)
{
    const ScriptPreparer::Request &request = whole.request;
    constexpr int screens = 3;
    const double wanted = request.scrollPosition + screens * std::max(request.viewHeight, 200.0);
    for (qsizetype limit = 2 * 1024; limit * 4 <= styled.length(); limit *= 4) {
        auto document = std::make_unique<QTextDocument>();
        const std::optional<qsizetype> end =
            StyledTextDocument::fillStart(*document, styled, limit, stop);
        if (!end)
            return std::nullopt;
        ScriptView::prepareDocument(*document, request.textWidth);
        if (!layOut(*document, request.maximumHeight, stop))
            return std::nullopt;
        const double height = ScriptView::documentHeight(*document);
        const bool complete = *end >= styled.length();
        if (!complete && height < wanted)
            continue;
        ScriptPreparer::Result part;
        part.request = request;
        part.words = whole.words;
        part.complete = complete;
        if (!complete)
            part.estimatedDocumentHeight = height * double(styled.length()) / double(*end);
        part.document = std::move(document);
        return part;
    }
    return ScriptPreparer::Result();
}

// The paragraphs around the reader of a text laid out again: from request.reading's first
// paragraph, placed where it was, down to enough to cover the view a few times over below the
// reading place; more each round until they do. Nullopt when stopped; complete when they hold
// the rest of the text (the document then holds it from `first` on only, still a part).
std::optional<ScriptPreparer::Result> buildWindow(const ScriptPreparer::Result &whole,
                                                  const StyledText &styled,
                                                  const std::vector<qsizetype> &starts,
                                                  const std::function<bool()> &stop)
{
    const ScriptPreparer::Request &request = whole.request;
    const ScriptPreparer::Request::Reading &reading = *request.reading;
    const int first = std::clamp(reading.first, 0, int(starts.size()) - 1);
    const qsizetype from = starts[size_t(first)];
    constexpr int screens = 3;
    const double below = (screens + 1) * std::max(request.viewHeight, 200.0);
    for (qsizetype length = 2 * 1024;; length *= 4) {
        auto document = std::make_unique<QTextDocument>();
        const std::optional<qsizetype> end =
            StyledTextDocument::fillRange(*document, styled, from, from + length, stop);
        if (!end)
            return std::nullopt;
        ScriptAnchor::setFirstParagraph(*document, first);
        ScriptAnchor::setTopOffset(*document, std::max(reading.firstTop, 0.0));
        ScriptView::prepareDocument(*document, request.textWidth);
        if (!layOut(*document, request.maximumHeight, stop))
            return std::nullopt;
        const double height = ScriptView::documentHeight(*document);
        const std::optional<double> at = ScriptAnchor::positionOf(*document, reading.at);
        const bool rest = *end >= styled.length();
        if (!rest && (!at || height - *at < below))
            continue;
        ScriptPreparer::Result part;
        part.request = request;
        part.words = whole.words;
        part.complete = false;
        const double top = ScriptAnchor::topOffset(*document);
        part.estimatedDocumentHeight =
            top + (height - top) * double(styled.length() - from) / double(*end - from);
        part.document = std::move(document);
        return part;
    }
}

} // namespace

struct ScriptPreparer::Styled
{
    // What the text was rendered for.
    QString content;
    double fontSize = 0;
    QColor textColor;
    double logicalDpi = 0;
    StyledText text;
    std::vector<qsizetype> starts;

    bool fits(const Request &request) const
    {
        return resizes(request) && fontSize == request.fontSize;
    }
    // Whether the text for the request is this one with its fonts moved to its size.
    bool resizes(const Request &request) const
    {
        return !request.placeholder && content == request.content &&
               textColor == request.textColor && logicalDpi == request.logicalDpi &&
               MarkdownRenderer::resizesExactly(fontSize, request.fontSize);
    }
};

QString ScriptPreparer::cutNotice()
{
    return QStringLiteral("The script goes on, but it is too long to show the rest.");
}

ScriptPreparer::ScriptPreparer(QObject *parent)
    : QObject(parent)
    , m_state(std::make_shared<State>())
{
    // Resolved once here: the families are looked up on first use.
    Fonts::systemFamily();
    Fonts::monospaceFamily();
    // A QThread, not a bare thread: the document's layout starts a timer of its thread.
    m_thread = QThread::create([state = m_state, this] { run(state, this); });
    m_thread->setObjectName(QStringLiteral("ScriptPreparer"));
    m_thread->start(QThread::LowPriority);
}

ScriptPreparer::~ScriptPreparer()
{
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->quit = true;
        m_state->waiting.reset();
    }
    m_state->wake.notify_all();
    // Waited for: a thread left running would outlive what it uses at exit. Building the
    // document and laying it out stop at once; rendering and the word count run to their end.
    m_thread->wait();
    delete m_thread;
    // A document moved here with its layout's timer running has it taken over by a call queued
    // to its layout, before the call that brings the document. Documents not received yet go
    // now with those calls: their takeover is delivered first, or it leaks.
    for (const std::shared_ptr<Result> &result : m_state->posted)
        QCoreApplication::sendPostedEvents(result->document->documentLayout(), QEvent::MetaCall);
}

void ScriptPreparer::deliverPosted()
{
    std::shared_ptr<Result> result;
    {
        const std::lock_guard lock(m_state->mutex);
        if (m_state->posted.empty())
            return;
        result = std::move(m_state->posted.front());
        m_state->posted.pop_front();
    }
    emit prepared(result);
}

bool ScriptPreparer::threadRunning()
{
    // A system out of threads at start may have one later; until then the work is done here.
    if (!m_thread->isRunning() && !m_thread->isFinished())
        m_thread->start(QThread::LowPriority);
    return m_thread->isRunning();
}

void ScriptPreparer::retire(QTextDocument *document)
{
    if (!threadRunning()) {
        delete document;
        return;
    }
    document->moveToThread(m_thread);
    {
        const std::lock_guard lock(m_state->mutex);
        if (!m_state->quit) {
            m_state->retired.push_back(document);
            document = nullptr;
        }
    }
    delete document; // only once the thread is told to stop
    m_state->wake.notify_all();
}

quint64 ScriptPreparer::prepare(Request request)
{
    const quint64 generation = ++m_generation;
    if (!threadRunning()) {
        // Without a thread of its own the script is still shown, at the cost of the wait.
        std::optional<Result> result = build(request);
        if (result) {
            result->generation = generation;
            auto shared = std::make_shared<Result>(std::move(*result));
            QMetaObject::invokeMethod(
                this, [this, shared] { emit prepared(shared); }, Qt::QueuedConnection);
        }
        return generation;
    }
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->waiting.emplace(generation, std::move(request));
        m_state->newest = generation;
    }
    m_state->wake.notify_all();
    return generation;
}

std::optional<ScriptPreparer::Result>
ScriptPreparer::build(const Request &request, const std::function<bool()> &stop,
                      const std::function<void(Result)> &preview,
                      std::shared_ptr<const Styled> *kept)
{
    const Fonts::ScopedDpi dpi(request.logicalDpi);
    Result result;
    result.request = request;
    result.words = request.words ? *request.words : ScriptWords::count(request.content);
    if (stop && stop())
        return std::nullopt;

    auto document = std::make_unique<QTextDocument>();
    if (request.placeholder) {
        fillPlaceholder(*document, request.viewHeight);
    } else {
        std::shared_ptr<const Styled> rendered =
            kept && *kept && (*kept)->fits(request) ? *kept : nullptr;
        // A new font size moves the fonts of the text rendered before, in a fraction of the
        // time a render takes.
        if (!rendered && kept && *kept && (*kept)->resizes(request)) {
            auto made = std::make_shared<Styled>(**kept);
            made->text = (*kept)->text.withFontsLarger(request.fontSize - (*kept)->fontSize);
            made->fontSize = request.fontSize;
            rendered = std::move(made);
        }
        if (!rendered) {
            const QColor &color = request.textColor;
            const MarkdownRenderer renderer(request.fontSize, Rgba{color.redF(), color.greenF(),
                                                                   color.blueF(), color.alphaF()});
            auto made = std::make_shared<Styled>();
            made->content = request.content;
            made->fontSize = request.fontSize;
            made->textColor = request.textColor;
            made->logicalDpi = request.logicalDpi;
            made->text = renderer.render(request.content);
            if (stop && stop())
                return std::nullopt;
            if (request.reading)
                made->starts = StyledTextDocument::paragraphStarts(made->text);
            rendered = std::move(made);
        }
        if (kept)
            *kept = rendered;
        const StyledText &styled = rendered->text;
        if (stop && stop())
            return std::nullopt;
        if (preview && request.reading && request.reading->first > 0 &&
            styled.length() >= previewMinimumLength) {
            std::vector<qsizetype> starts = rendered->starts;
            if (starts.empty())
                starts = StyledTextDocument::paragraphStarts(styled);
            std::optional<Result> part = buildWindow(result, styled, starts, stop);
            if (!part)
                return std::nullopt;
            preview(std::move(*part));
            if (stop && stop())
                return std::nullopt;
        } else if (preview && styled.length() >= previewMinimumLength) {
            std::optional<Result> first = buildPreview(result, styled, stop);
            if (!first)
                return std::nullopt;
            if (first->document && first->complete)
                return first;
            if (first->document) {
                preview(std::move(*first));
                if (stop && stop())
                    return std::nullopt;
            }
        }
        if (!StyledTextDocument::fill(*document, styled, stop))
            return std::nullopt;
    }
    ScriptView::prepareDocument(*document, request.textWidth);
    if (!layOut(*document, request.maximumHeight, stop))
        return std::nullopt;
    result.document = std::move(document);
    return result;
}

void ScriptPreparer::run(const std::shared_ptr<State> &state, ScriptPreparer *owner)
{
    // The text rendered last, for a new layout of the same.
    std::shared_ptr<const Styled> styled;
    for (;;) {
        std::optional<std::pair<quint64, Request>> job;
        std::vector<QTextDocument *> retired;
        bool quit = false;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(
                lock, [&] { return state->quit || state->waiting || !state->retired.empty(); });
            retired.swap(state->retired);
            quit = state->quit;
            if (!quit)
                job.swap(state->waiting);
        }
        // Documents the view let go of: they belong to this thread now. A layout timer still
        // running when one moved here is taken over by a call queued to this thread, delivered
        // first, so that deleting the document stops it here (rather than leaking the handover).
        if (!retired.empty())
            QCoreApplication::sendPostedEvents();
        for (QTextDocument *document : retired)
            delete document;
        if (!retired.empty())
            MemoryPolicy::giveBackFreed();
        if (quit)
            return;
        if (!job)
            continue;
        const quint64 generation = job->first;
        const auto superseded = [&state, generation] {
            const std::lock_guard lock(state->mutex);
            return state->quit || state->newest != generation;
        };
        const auto handOver = [&](Result result) {
            result.generation = generation;
            // Rendered here, so that the view's first frame of the new text renders nothing.
            renderStrips(result, shownPosition(result, state->position));
            mapWordsAndHeadings(result);
            post(*state, owner, std::move(result));
        };
        std::optional<Result> result = build(job->second, superseded, handOver, &styled);
        if (result)
            handOver(std::move(*result));
    }
}

void ScriptPreparer::renderStrips(Result &result, double position)
{
    const StripCache::Geometry &geometry = result.request.strips;
    if (geometry.width <= 0 || geometry.devicePixelRatio <= 0)
        return;
    const auto [first, last] = StripCache::stripsAround(
        position, result.request.viewHeight, ScriptView::documentHeight(*result.document),
        geometry.devicePixelRatio);
    result.strips.geometry = geometry;
    for (int index = first; index <= last; ++index)
        result.strips.images.emplace(index,
                                     ScriptView::renderStrip(*result.document, index, geometry));
}

double ScriptPreparer::shownPosition(const Result &result, double position)
{
    const Request &request = result.request;
    if (!request.reading || !result.document)
        return position;
    const std::optional<double> at =
        ScriptAnchor::positionOf(*result.document, request.reading->at);
    if (!at)
        return position;
    return *at + ScriptView::verticalInset + (position - request.scrollPosition);
}

void ScriptPreparer::post(State &state, ScriptPreparer *owner, Result result)
{
    const std::lock_guard lock(state.mutex);
    // The owner is alive exactly while quit is unset, and it is set under this lock.
    if (state.quit)
        return;
    // Handed over whole: from here on the main thread owns the document and its layout.
    result.document->moveToThread(QCoreApplication::instance()->thread());
    state.posted.push_back(std::make_shared<Result>(std::move(result)));
    // By name, so that nothing of ours is written into the queued call.
    QMetaObject::invokeMethod(owner, "deliverPosted", Qt::QueuedConnection);
}
