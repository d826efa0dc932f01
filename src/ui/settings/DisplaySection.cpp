#include "ui/settings/DisplaySection.h"

#include "settings/AppSettings.h"
#include "ui/controls/FractionalSlider.h"
#include "ui/PrompterPlacement.h"
#include "ui/ScreenManager.h"
#include "ui/settings/SettingsRows.h"
#include "ui/Theme.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace SettingsRows;

namespace {

QString integer(double value)
{
    return QString::number(static_cast<long long>(value));
}

// The name a person knows a display by: the panel, else its model, with the connector that
// tells two of one model apart; the connector alone when the display names no model.
QString screenTitle(const ScreenInfo &info)
{
    if (info.builtin)
        return QStringLiteral("Built-in Display");
    const QString model = info.screen ? info.screen->model().trimmed() : QString();
    if (model.isEmpty())
        return info.name;
    return QStringLiteral("%1 (%2)").arg(model, info.name);
}

} // namespace

DisplaySection::DisplaySection(AppSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const auto add = [column](QWidget *widget) { column->addWidget(widget, 0, Qt::AlignLeft); };

    QWidget *screenRow = makeRow(8);
    rowLayout(screenRow)->addWidget(
        Theme::makeLabel(QStringLiteral("Screen"), Theme::systemFont(13), Theme::label()));
    rowLayout(screenRow)->addStretch(1);
    m_screenPopup = new QComboBox;
    m_screenPopup->setObjectName(QStringLiteral("config_screenPopup"));
    m_screenPopup->setFixedWidth(180);
    m_screenPopup->setFont(Theme::systemFont(13));
    connect(m_screenPopup, &QComboBox::activated, this, &DisplaySection::screenSelectionChanged);
    rowLayout(screenRow)->addWidget(m_screenPopup);
    add(screenRow);

    const auto addSlider = [&](const QString &title, const QString &unit, double value,
                               double minimum, double maximum, const char *name,
                               const char *valueName, QLabel **valueLabel) {
        add(makeSliderRow(title, integer(value) + unit, valueLabel));
        (*valueLabel)->setObjectName(QString::fromLatin1(valueName));
        FractionalSlider *slider = makeSlider(value, minimum, maximum, name);
        connect(slider, &FractionalSlider::valueEdited, this, &DisplaySection::configChanged);
        connect(slider, &QAbstractSlider::sliderReleased, this, &DisplaySection::sliderReleased);
        add(slider);
        return slider;
    };
    m_widthSlider =
        addSlider(QStringLiteral("Width"), QStringLiteral("px"), m_settings.width, 380, 800,
                  "config_widthSlider", "config_widthValueLabel", &m_widthValueLabel);
    m_heightSlider =
        addSlider(QStringLiteral("Height"), QStringLiteral("px"), m_settings.height, 100, 800,
                  "config_heightSlider", "config_heightValueLabel", &m_heightValueLabel);
    m_fontSlider =
        addSlider(QStringLiteral("Font Size"), QStringLiteral("pt"), m_settings.fontSize, 10, 30,
                  "config_fontSlider", "config_fontValueLabel", &m_fontValueLabel);

    add(makeSliderRow(QStringLiteral("Position"), QStringLiteral("Center"), &m_xOffsetLabel));
    m_xOffsetLabel->setObjectName(QStringLiteral("config_xOffsetLabel"));
    const double m = maxXOffset();
    m_xOffsetSlider = makeSlider(m_settings.xOffset, -m, m, "config_xOffsetSlider");
    connect(m_xOffsetSlider, &FractionalSlider::valueEdited, this, &DisplaySection::configChanged);
    connect(m_xOffsetSlider, &QAbstractSlider::sliderReleased, this,
            &DisplaySection::sliderReleased);
    // Every step (arrow or page key, wheel, a click on the groove) that leaves the centre but
    // ends within its snap distance goes on to the first offset that stays: otherwise it would
    // be put back to the centre, and only a drag could leave it.
    connect(m_xOffsetSlider, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (action == QAbstractSlider::SliderNoAction ||
            (action == QAbstractSlider::SliderMove && m_xOffsetSlider->isSliderDown()))
            return;
        // The exact value is still the one from before the step; the handle is already moved.
        const double before = m_xOffsetSlider->exactValue();
        const int after = m_xOffsetSlider->sliderPosition();
        if (std::abs(before) > centreSnapDistance || std::abs(after) > centreSnapDistance ||
            after == std::round(before))
            return;
        const int target = after > before ? centreSnapDistance + 1 : -(centreSnapDistance + 1);
        m_xOffsetSlider->setSliderPosition(
            std::clamp(target, m_xOffsetSlider->minimum(), m_xOffsetSlider->maximum()));
    });
    add(m_xOffsetSlider);

    QWidget *speedRow = makeRow(8);
    rowLayout(speedRow)->addWidget(
        makeSliderRow(QStringLiteral("Scroll Speed"), QString(), nullptr, false));
    rowLayout(speedRow)->addSpacing(10);
    rowLayout(speedRow)->addStretch(1);
    m_tickFactorPopup = new QComboBox;
    m_tickFactorPopup->setObjectName(QStringLiteral("config_tickFactorPopup"));
    for (ScrollRate rate : allScrollRates)
        m_tickFactorPopup->addItem(label(rate));
    m_tickFactorPopup->setFixedWidth(120);
    m_tickFactorPopup->setFont(Theme::systemFont(13));
    connect(m_tickFactorPopup, &QComboBox::activated, this, &DisplaySection::configChanged);
    rowLayout(speedRow)->addWidget(m_tickFactorPopup);
    add(speedRow);

    rebuildScreenPopup();
    updateScrollRateSelection(m_settings.scrollRate);
    updateValueLabels();
}

void DisplaySection::setScreenManager(ScreenManager *screenManager)
{
    m_screenManager = screenManager;
    rebuildScreenPopup();
    updatePositionSliderLimits();
}

double DisplaySection::maxXOffset() const
{
    std::optional<int> screenWidth;
    if (m_screenManager) {
        screenWidth = m_screenManager->preferredScreen().geometry.width();
    } else {
        QScreen *screen = QGuiApplication::primaryScreen();
        if (!screen && !QGuiApplication::screens().isEmpty())
            screen = QGuiApplication::screens().first();
        if (screen)
            screenWidth = screen->geometry().width();
    }
    return PrompterPlacement::maxXOffset(screenWidth, m_settings.width);
}

void DisplaySection::refresh()
{
    m_widthSlider->setExactValue(m_settings.width);
    m_heightSlider->setExactValue(m_settings.height);
    m_fontSlider->setExactValue(m_settings.fontSize);
    updatePositionSliderLimits();
    m_xOffsetSlider->setExactValue(m_settings.xOffset);
    updateScrollRateSelection(m_settings.scrollRate);
    updateValueLabels();
}

void DisplaySection::updateScrollRateSelection(ScrollRate rate)
{
    m_tickFactorPopup->setCurrentIndex(m_tickFactorPopup->findText(label(rate)));
}

bool DisplaySection::isSliderHeld() const
{
    return m_widthSlider->isSliderDown() || m_heightSlider->isSliderDown() ||
           m_fontSlider->isSliderDown() || m_xOffsetSlider->isSliderDown();
}

// --- Values and limits

QString DisplaySection::offsetText(double xOffset)
{
    const long long n = static_cast<long long>(xOffset);
    if (n == 0)
        return QStringLiteral("Center");
    if (n < 0)
        return QString::number(n) + QStringLiteral("px left");
    return QStringLiteral("+") + QString::number(n) + QStringLiteral("px right");
}

void DisplaySection::updateValueLabels()
{
    m_widthValueLabel->setText(integer(m_widthSlider->exactValue()) + QStringLiteral("px"));
    m_heightValueLabel->setText(integer(m_heightSlider->exactValue()) + QStringLiteral("px"));
    m_fontValueLabel->setText(integer(m_fontSlider->exactValue()) + QStringLiteral("pt"));
    m_xOffsetLabel->setText(offsetText(m_xOffsetSlider->exactValue()));
}

void DisplaySection::updatePositionSliderLimits()
{
    const double m = maxXOffset();
    const double value = m_xOffsetSlider->exactValue();
    m_xOffsetSlider->setExactRange(-m, m);
    m_xOffsetSlider->setExactValue(std::max(std::min(value, m), -m));
}

void DisplaySection::configChanged()
{
    m_settings.width = m_widthSlider->exactValue();
    m_settings.height = m_heightSlider->exactValue();
    m_settings.fontSize = m_fontSlider->exactValue();
    updatePositionSliderLimits();
    if (std::abs(m_xOffsetSlider->exactValue()) <= centreSnapDistance)
        m_xOffsetSlider->setExactValue(0);
    m_settings.xOffset = m_xOffsetSlider->exactValue();
    if (m_tickFactorPopup->currentIndex() >= 0) {
        const QString title = m_tickFactorPopup->currentText();
        m_settings.scrollRate = title == label(ScrollRate::slow)     ? ScrollRate::slow
                                : title == label(ScrollRate::medium) ? ScrollRate::medium
                                                                     : ScrollRate::fast;
    }
    m_settings.save();
    updateValueLabels();
    emit settingsEdited();
}

// --- Displays

void DisplaySection::rebuildScreenPopup()
{
    m_screenPopup->clear();
    m_screenPopup->addItem(QStringLiteral("Auto"), 0U);
    if (m_screenManager) {
        for (const ScreenInfo &screen : m_screenManager->screens()) {
            if (!screen.displayID)
                continue;
            m_screenPopup->addItem(screenTitle(screen), *screen.displayID);
        }
    }
    int index = 0;
    if (m_settings.preferredDisplayID) {
        const int found = m_screenPopup->findData(*m_settings.preferredDisplayID);
        if (found >= 0)
            index = found;
    }
    m_screenPopup->setCurrentIndex(index);
}

void DisplaySection::screenSelectionChanged()
{
    const int index = m_screenPopup->currentIndex();
    if (index < 0)
        return;
    const std::uint32_t tag = m_screenPopup->itemData(index).toUInt();
    const std::optional<std::uint32_t> preferred =
        tag != 0 ? std::optional<std::uint32_t>(tag) : std::nullopt;
    m_settings.preferredDisplayID = preferred;
    if (m_screenManager)
        m_screenManager->preferredDisplayID = preferred;
    m_settings.save();
    updatePositionSliderLimits();
    emit screenChosen(index);
}
