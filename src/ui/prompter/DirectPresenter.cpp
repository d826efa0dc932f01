#include "ui/prompter/DirectPresenter.h"

#include "platform/DirectFrames.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <limits>

DirectPresenter::DirectPresenter(QWidget *view)
    : m_view(view)
{
    if (DirectFrames::isSupported()) {
        const bool siblings =
            !QCoreApplication::testAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
        QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
        view->setAttribute(Qt::WA_NativeWindow);
        QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, !siblings);
    }
}

DirectPresenter::~DirectPresenter() = default;

std::optional<qreal> DirectPresenter::ready()
{
    if (!m_view->testAttribute(Qt::WA_NativeWindow) || !m_view->isVisible())
        return std::nullopt;
    QWindow *window = m_view->windowHandle();
    if (!window || !window->isExposed())
        return std::nullopt;
    if (!m_framesTried) {
        m_framesTried = true;
        m_frames = DirectFrames::create(window);
        // An expose makes Qt show the view from its backing store, which direct frames have
        // left behind: the view is repainted there first.
        if (m_frames)
            window->installEventFilter(this);
    }
    if (!m_frames)
        return std::nullopt;
    m_dpr = window->devicePixelRatio();
    return m_dpr;
}

QImage *DirectPresenter::beginFrame(QSize size)
{
    QImage *image = m_frames ? m_frames->beginFrame(size) : nullptr;
    if (image)
        image->setDevicePixelRatio(m_dpr);
    return image;
}

const std::vector<DirectPresenter::Ink> *DirectPresenter::shownInks(int rows) const
{
    return m_shownInks.size() == static_cast<size_t>(rows) ? &m_shownInks : nullptr;
}

void DirectPresenter::present()
{
    // What the window shows is known after a direct frame of this size; a paint through Qt
    // forgets it, and the next frame is then shown whole.
    if (m_shownInks.size() == m_frameInks.size())
        m_frames->present(changedAreas(m_shownInks, m_frameInks));
    else
        m_frames->present();
    m_shownInks.swap(m_frameInks);
}

bool DirectPresenter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose && watched == m_view->windowHandle()) {
        // The server may have cleared the window: the next direct frame shows all of it.
        forget();
        m_view->update();
    }
    return QObject::eventFilter(watched, event);
}

std::vector<QRect> DirectPresenter::changedAreas(const std::vector<Ink> &shown,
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
