#include "ui/settings/ConfigWindow.h"

#include "analytics/Analytics.h"
#include "settings/AppSettings.h"
#include "sources/ObsidianSource.h"
#include "sources/SourceManager.h"
#include "ui/ApplicationIcon.h"
#include "ui/controls/FractionalSlider.h"
#include "ui/controls/StatusDot.h"
#include "ui/controls/ToggleSwitch.h"
#include "ui/Fonts.h"
#include "ui/PermissionManager.h"
#include "ui/ScreenManager.h"
#include "ui/SystemColors.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QColor backgroundColor(42, 42, 44);

QColor white(double alpha)
{
    QColor color(Qt::white);
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

QColor labelColor()
{
    return white(0.85);
}
QColor secondaryLabelColor()
{
    return white(0.55);
}
QColor tertiaryLabelColor()
{
    return white(0.25);
}

QFont systemFont(double size, FontDescriptor::Weight weight = FontDescriptor::Weight::Regular)
{
    return Fonts::font(FontDescriptor::system(size, weight));
}

QFont monospaceFont(double size, FontDescriptor::Weight weight)
{
    return Fonts::font({FontDescriptor::Role::Monospace, size, weight, false});
}

// Value texts sit right-aligned, so a changing digit moves only the text's left end. (Qt 6.4
// cannot ask the face for its tabular digits.)
QFont valueFont(double size)
{
    return systemFont(size);
}

// The dark appearance for this window and everything in it (sheets and pop-up lists included).
QPalette darkPalette()
{
    QPalette palette;
    const QColor text = labelColor();
    palette.setColor(QPalette::Window, backgroundColor);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(30, 30, 32));
    palette.setColor(QPalette::AlternateBase, QColor(50, 50, 53));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(64, 64, 67));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Light, QColor(80, 80, 84));
    palette.setColor(QPalette::Midlight, QColor(70, 70, 74));
    palette.setColor(QPalette::Mid, QColor(50, 50, 53));
    palette.setColor(QPalette::Dark, QColor(24, 24, 26));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, SystemColors::blue());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(50, 50, 53));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, secondaryLabelColor());
    palette.setColor(QPalette::Link, SystemColors::blue());
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, tertiaryLabelColor());
    return palette;
}

// A pop-up's list is a window of its own, which takes no palette from the window it opens in.
void darkenPopupList(QComboBox *popup)
{
    popup->view()->setPalette(darkPalette());
    popup->view()->window()->setPalette(darkPalette());
}

QLabel *makeLabel(const QString &text, const QFont &font, const QColor &color,
                  QWidget *parent = nullptr)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// A row of the column: a horizontal box of fixed width.
QWidget *makeRow(int spacing, int width = ConfigWindow::columnWidth)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    if (width > 0)
        row->setFixedWidth(width);
    return row;
}

QHBoxLayout *rowLayout(QWidget *row)
{
    return static_cast<QHBoxLayout *>(row->layout());
}

QPushButton *makeSmallButton(const QString &title, const char *name)
{
    auto *button = new QPushButton(title);
    button->setObjectName(QString::fromLatin1(name));
    button->setFont(systemFont(11));
    button->setAutoDefault(false);
    return button;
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

// Sheets are windows of their own, which take neither palette nor font from the window they
// belong to.
void dressSheet(QWidget *sheet)
{
    sheet->setPalette(darkPalette());
    sheet->setFont(systemFont(13));
}

QString sourceTitle(SourceType type)
{
    return displayName(type);
}

} // namespace

ConfigWindow::ConfigWindow(AppSettings &settings, SourceManager *sourceManager, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_settings(settings)
    , m_sourceManager(sourceManager)
    , m_permissionManager(new PermissionManager(this))
{
    setObjectName(QStringLiteral("config_window"));
    setWindowTitle(QStringLiteral("Settings"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
    setPalette(darkPalette());
    setAutoFillBackground(true);
    setupUI();
    for (QComboBox *popup : findChildren<QComboBox *>())
        darkenPopupList(popup);
    // Escape and the platform's close-window key close it, as they would a dialog.
    for (const QKeySequence &keys :
         {QKeySequence(QKeySequence::Cancel), QKeySequence(QKeySequence::Close)}) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }
}

ConfigWindow::~ConfigWindow() = default;

void ConfigWindow::setScreenManager(ScreenManager *screenManager)
{
    m_screenManager = screenManager;
    rebuildScreenPopup();
    updatePositionSliderLimits();
}

// --- Layout

void ConfigWindow::setupUI()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    column->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The window is exactly as large as its column: fixed, and it follows rows that hide.
    column->setSizeConstraint(QLayout::SetFixedSize);
    const auto add = [column](QWidget *widget) { column->addWidget(widget, 0, Qt::AlignLeft); };

    add(createSectionHeader(QStringLiteral("Enabled Integrations")));
    add(createIntegrationsSection());
    add(createSeparator());
    add(createSectionHeader(QStringLiteral("Active Source")));
    add(createSourceSection());
    add(createSeparator());
    add(createSectionHeader(QStringLiteral("Display")));

    QWidget *screenRow = makeRow(8);
    rowLayout(screenRow)->addWidget(
        makeLabel(QStringLiteral("Screen"), systemFont(13), labelColor()));
    rowLayout(screenRow)->addStretch(1);
    m_screenPopup = new QComboBox;
    m_screenPopup->setObjectName(QStringLiteral("config_screenPopup"));
    m_screenPopup->setFixedWidth(180);
    m_screenPopup->setFont(systemFont(13));
    connect(m_screenPopup, &QComboBox::activated, this, &ConfigWindow::screenSelectionChanged);
    rowLayout(screenRow)->addWidget(m_screenPopup);
    add(screenRow);

    const auto integer = [](double value) {
        return QString::number(static_cast<long long>(value));
    };
    add(createSliderRow(QStringLiteral("Width"), integer(m_settings.width) + QStringLiteral("px"),
                        &m_widthValueLabel));
    m_widthSlider = createSlider(m_settings.width, 380, 800, "config_widthSlider");
    add(m_widthSlider);
    add(createSliderRow(QStringLiteral("Height"), integer(m_settings.height) + QStringLiteral("px"),
                        &m_heightValueLabel));
    m_heightSlider = createSlider(m_settings.height, 100, 800, "config_heightSlider");
    add(m_heightSlider);
    add(createSliderRow(QStringLiteral("Font Size"),
                        integer(m_settings.fontSize) + QStringLiteral("pt"), &m_fontValueLabel));
    m_fontSlider = createSlider(m_settings.fontSize, 10, 30, "config_fontSlider");
    add(m_fontSlider);
    add(createSliderRow(QStringLiteral("Position"), QStringLiteral("Center"), &m_xOffsetLabel));
    const double m = computeMaxXOffset();
    m_xOffsetSlider = createSlider(m_settings.xOffset, -m, m, "config_xOffsetSlider");
    // Every step that ends within the centre's snap distance is put back to the centre, so an
    // arrow key from the centre steps straight to the first offset that stays.
    connect(m_xOffsetSlider, &QAbstractSlider::actionTriggered, this, [this](int action) {
        const bool add = action == QAbstractSlider::SliderSingleStepAdd;
        if (!add && action != QAbstractSlider::SliderSingleStepSub)
            return;
        // The exact value is still the one from before the step.
        if (std::abs(m_xOffsetSlider->exactValue()) > centreSnapDistance)
            return;
        const int target = add ? centreSnapDistance + 1 : -(centreSnapDistance + 1);
        m_xOffsetSlider->setSliderPosition(
            std::clamp(target, m_xOffsetSlider->minimum(), m_xOffsetSlider->maximum()));
    });
    add(m_xOffsetSlider);

    m_widthValueLabel->setObjectName(QStringLiteral("config_widthValueLabel"));
    m_heightValueLabel->setObjectName(QStringLiteral("config_heightValueLabel"));
    m_fontValueLabel->setObjectName(QStringLiteral("config_fontValueLabel"));
    m_xOffsetLabel->setObjectName(QStringLiteral("config_xOffsetLabel"));

    QWidget *speedRow = makeRow(8);
    rowLayout(speedRow)->addWidget(
        createSliderRow(QStringLiteral("Scroll Speed"), QString(), nullptr, false));
    rowLayout(speedRow)->addSpacing(10);
    rowLayout(speedRow)->addStretch(1);
    m_tickFactorPopup = createTickFactorPopup();
    rowLayout(speedRow)->addWidget(m_tickFactorPopup);
    add(speedRow);

    add(createSeparator());
    add(createSectionHeader(QStringLiteral("Shortcuts")));
    add(createShortcutsGrid());
    add(createAccessibilitySection());

    rebuildScreenPopup();
    updateScrollRateSelection(m_settings.scrollRate);
    updateValueLabels();
    updateSourceConfigVisibility();
    updateAccessibilityStatus();
    // The permission is also looked at whenever the window becomes active (changeEvent).
}

QWidget *ConfigWindow::createSectionHeader(const QString &title)
{
    return makeLabel(title, systemFont(13, FontDescriptor::Weight::Semibold), labelColor());
}

QWidget *ConfigWindow::createSeparator()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFixedSize(columnWidth, 1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, white(0.12));
    line->setPalette(palette);
    line->setFrameShape(QFrame::NoFrame);
    return line;
}

FractionalSlider *ConfigWindow::createSlider(double initial, double minimum, double maximum,
                                             const char *name)
{
    auto *slider = new FractionalSlider(initial, minimum, maximum);
    slider->setObjectName(QString::fromLatin1(name));
    slider->setFixedWidth(260);
    connect(slider, &FractionalSlider::valueEdited, this, &ConfigWindow::configChanged);
    return slider;
}

QWidget *ConfigWindow::createSliderRow(const QString &label, const QString &value,
                                       QLabel **valueLabel, bool fixedWidth)
{
    QWidget *row = makeRow(4, fixedWidth ? columnWidth : 0);
    rowLayout(row)->addWidget(makeLabel(label, systemFont(13), labelColor()));
    rowLayout(row)->addSpacing(4);
    rowLayout(row)->addStretch(1);
    QLabel *valueText = makeLabel(value, valueFont(13), secondaryLabelColor());
    valueText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rowLayout(row)->addWidget(valueText);
    if (valueLabel)
        *valueLabel = valueText;
    return row;
}

QComboBox *ConfigWindow::createTickFactorPopup()
{
    auto *popup = new QComboBox;
    popup->setObjectName(QStringLiteral("config_tickFactorPopup"));
    for (ScrollRate rate : allScrollRates)
        popup->addItem(label(rate));
    popup->setFixedWidth(120);
    popup->setFont(systemFont(13));
    connect(popup, &QComboBox::activated, this, &ConfigWindow::configChanged);
    return popup;
}

void ConfigWindow::updateScrollRateSelection(ScrollRate rate)
{
    m_tickFactorPopup->setCurrentIndex(m_tickFactorPopup->findText(label(rate)));
}

QWidget *ConfigWindow::createShortcutsGrid()
{
    auto *grid = new QWidget;
    grid->setObjectName(QStringLiteral("config_shortcutsGrid"));
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setVerticalSpacing(4);
    layout->setHorizontalSpacing(8);

    const QFont keyFont = monospaceFont(11, FontDescriptor::Weight::Medium);
    const QFont textFont = systemFont(11);
    int row = 0;
    const auto addShortcut = [&](const QString &keys, const QString &description) {
        QLabel *key = makeLabel(keys, keyFont, labelColor());
        key->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout->addWidget(key, row, 0);
        QLabel *arrow = makeLabel(QStringLiteral("→"), textFont, tertiaryLabelColor());
        arrow->setAlignment(Qt::AlignCenter);
        layout->addWidget(arrow, row, 1, Qt::AlignLeft);
        QLabel *text = makeLabel(description, textFont, secondaryLabelColor());
        text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        layout->addWidget(text, row, 2, Qt::AlignLeft);
        ++row;
    };

    addShortcut(QStringLiteral("Ctrl + V"), QStringLiteral("Paste content"));
    layout->setRowMinimumHeight(row++, 6);
    layout->addWidget(
        makeLabel(QStringLiteral("Works from any app:"), systemFont(10), tertiaryLabelColor()),
        row++, 0, 1, 3, Qt::AlignLeft);
    addShortcut(QStringLiteral("Ctrl + Scroll"), QStringLiteral("Scroll up or down"));
    addShortcut(QStringLiteral("Ctrl + Scroll click"), QStringLiteral("Toggle auto-scroll"));
    addShortcut(QStringLiteral("Ctrl + Right click"), QStringLiteral("Toggle auto-scroll"));
    // The keys take what the arrows and descriptions leave of the column (170 would not leave
    // room for "Toggle auto-scroll"), right-aligned against the arrows.
    layout->setColumnStretch(0, 1);
    grid->setFixedWidth(columnWidth);
    return grid;
}

QWidget *ConfigWindow::createIntegrationsSection()
{
    auto *section = new QWidget;
    section->setFixedWidth(columnWidth);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    QWidget *clipboardRow = makeRow(8);
    QLabel *clipboardIcon = makeLabel(QStringLiteral("📋"), systemFont(16), labelColor());
    clipboardIcon->setFixedWidth(20);
    rowLayout(clipboardRow)->addWidget(clipboardIcon);
    rowLayout(clipboardRow)
        ->addWidget(makeLabel(QStringLiteral("Clipboard"), systemFont(13), labelColor()));
    rowLayout(clipboardRow)->addStretch(1);
    m_clipboardToggle = new ToggleSwitch;
    m_clipboardToggle->setObjectName(QStringLiteral("config_clipboardToggle"));
    m_clipboardToggle->setChecked(true);
    m_clipboardToggle->setLocked(true);
    rowLayout(clipboardRow)->addWidget(m_clipboardToggle);
    layout->addWidget(clipboardRow);

    QWidget *obsidianRow = makeRow(8);
    const std::optional<QString> appPath = ObsidianSource::obsidianAppPath();
    const QIcon icon = appPath ? ApplicationIcon::forApplicationPath(*appPath) : QIcon();
    if (!icon.isNull()) {
        auto *image = new QLabel;
        image->setObjectName(QStringLiteral("config_obsidianIcon"));
        image->setFixedSize(20, 20);
        image->setPixmap(icon.pixmap(QSize(20, 20), devicePixelRatioF()));
        image->setScaledContents(true);
        rowLayout(obsidianRow)->addWidget(image);
    } else {
        QLabel *fallback = makeLabel(QStringLiteral("📄"), systemFont(16), labelColor());
        fallback->setFixedWidth(20);
        rowLayout(obsidianRow)->addWidget(fallback);
    }
    rowLayout(obsidianRow)
        ->addWidget(makeLabel(QStringLiteral("Obsidian"), systemFont(13), labelColor()));
    rowLayout(obsidianRow)->addStretch(1);
    m_obsidianToggle = new ToggleSwitch;
    m_obsidianToggle->setObjectName(QStringLiteral("config_obsidianToggle"));
    m_obsidianToggle->setChecked(m_settings.enabledSourceTypes.contains(SourceType::obsidian));
    connect(m_obsidianToggle, &ToggleSwitch::clicked, this, &ConfigWindow::obsidianToggleChanged);
    rowLayout(obsidianRow)->addWidget(m_obsidianToggle);
    layout->addWidget(obsidianRow);

    m_obsidianStatusRow = makeRow(8);
    m_obsidianStatusRow->setObjectName(QStringLiteral("config_obsidianStatusRow"));
    auto *dotBox = new QWidget;
    dotBox->setFixedSize(20, 8);
    auto *dotLayout = new QHBoxLayout(dotBox);
    dotLayout->setContentsMargins(0, 0, 0, 0);
    auto *dot = new StatusDot(8);
    dot->setObjectName(QStringLiteral("config_obsidianStatusDot"));
    dotLayout->addWidget(dot, 0, Qt::AlignCenter);
    m_obsidianStatusDot = dot;
    rowLayout(m_obsidianStatusRow)->addWidget(dotBox, 0, Qt::AlignVCenter);
    m_obsidianStatusLabel = makeLabel(QString(), systemFont(11), secondaryLabelColor());
    m_obsidianStatusLabel->setObjectName(QStringLiteral("config_obsidianStatusLabel"));
    rowLayout(m_obsidianStatusRow)->addWidget(m_obsidianStatusLabel, 0, Qt::AlignVCenter);
    rowLayout(m_obsidianStatusRow)->addStretch(1);
    m_obsidianConfigButton =
        makeSmallButton(QStringLiteral("Reinstall Plugin"), "config_obsidianConfigButton");
    connect(m_obsidianConfigButton, &QPushButton::clicked, this,
            &ConfigWindow::reinstallObsidianPlugin);
    rowLayout(m_obsidianStatusRow)->addWidget(m_obsidianConfigButton, 0, Qt::AlignVCenter);
    layout->addWidget(m_obsidianStatusRow);

    updateObsidianStatus();
    return section;
}

QWidget *ConfigWindow::createSourceSection()
{
    auto *section = new QWidget;
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    QWidget *popupRow = makeRow(8, 0);
    m_sourcePopup = new QComboBox;
    m_sourcePopup->setObjectName(QStringLiteral("config_sourcePopup"));
    m_sourcePopup->setFixedWidth(140);
    m_sourcePopup->setFont(systemFont(13));
    connect(m_sourcePopup, &QComboBox::activated, this, &ConfigWindow::sourceTypeChanged);
    rowLayout(popupRow)->addWidget(m_sourcePopup);
    rowLayout(popupRow)->addStretch(1);
    layout->addWidget(popupRow, 0, Qt::AlignLeft);

    // The file row of earlier versions is never shown, so only the note row is built.
    m_sourceConfigContainer = new QWidget;
    m_sourceConfigContainer->setObjectName(QStringLiteral("config_sourceConfigContainer"));
    m_sourceConfigContainer->setFixedWidth(columnWidth);
    m_sourceConfigContainer->setMinimumHeight(30);
    auto *containerLayout = new QVBoxLayout(m_sourceConfigContainer);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    QWidget *noteRow = makeRow(8);
    noteRow->setObjectName(QStringLiteral("noteConfig"));
    m_noteNameField = makeLabel(QString(), systemFont(13), labelColor());
    m_noteNameField->setObjectName(QStringLiteral("config_noteNameField"));
    m_noteNameField->setFixedWidth(150);
    rowLayout(noteRow)->addWidget(m_noteNameField);
    m_selectNoteButton = new QPushButton(QStringLiteral("Select Note..."));
    m_selectNoteButton->setObjectName(QStringLiteral("config_selectNoteButton"));
    m_selectNoteButton->setFont(systemFont(13));
    m_selectNoteButton->setAutoDefault(false);
    connect(m_selectNoteButton, &QPushButton::clicked, this, &ConfigWindow::selectNote);
    rowLayout(noteRow)->addWidget(m_selectNoteButton);
    rowLayout(noteRow)->addStretch(1);
    containerLayout->addWidget(noteRow, 0, Qt::AlignTop);
    layout->addWidget(m_sourceConfigContainer);

    rebuildSourcePopup();
    return section;
}

QWidget *ConfigWindow::createAccessibilitySection()
{
    QWidget *row = makeRow(6);
    auto *dot = new StatusDot(10);
    dot->setObjectName(QStringLiteral("config_accessibilityDot"));
    m_accessibilityDot = dot;
    rowLayout(row)->addWidget(dot, 0, Qt::AlignVCenter);
    m_accessibilityLabel = makeLabel(QStringLiteral("Accessibility"), systemFont(13), labelColor());
    m_accessibilityLabel->setObjectName(QStringLiteral("config_accessibilityLabel"));
    rowLayout(row)->addWidget(m_accessibilityLabel, 0, Qt::AlignVCenter);
    rowLayout(row)->addStretch(1);
    m_accessibilityFixButton =
        makeSmallButton(QStringLiteral("Grant Access"), "config_accessibilityFixButton");
    connect(m_accessibilityFixButton, &QPushButton::clicked, this, &ConfigWindow::fixAccessibility);
    rowLayout(row)->addWidget(m_accessibilityFixButton, 0, Qt::AlignVCenter);
    return row;
}

// --- Values and limits

QString ConfigWindow::offsetText(double xOffset)
{
    const long long n = static_cast<long long>(xOffset);
    if (n == 0)
        return QStringLiteral("Center");
    if (n < 0)
        return QString::number(n) + QStringLiteral("px left");
    return QStringLiteral("+") + QString::number(n) + QStringLiteral("px right");
}

void ConfigWindow::updateValueLabels()
{
    const auto integer = [](double value) {
        return QString::number(static_cast<long long>(value));
    };
    m_widthValueLabel->setText(integer(m_widthSlider->exactValue()) + QStringLiteral("px"));
    m_heightValueLabel->setText(integer(m_heightSlider->exactValue()) + QStringLiteral("px"));
    m_fontValueLabel->setText(integer(m_fontSlider->exactValue()) + QStringLiteral("pt"));
    updateXOffsetLabel();
}

void ConfigWindow::updateXOffsetLabel()
{
    m_xOffsetLabel->setText(offsetText(m_xOffsetSlider->exactValue()));
}

double ConfigWindow::computeMaxXOffset() const
{
    int screenWidth = 0;
    if (m_screenManager) {
        screenWidth = m_screenManager->preferredScreen().geometry.width();
    } else {
        QScreen *screen = QGuiApplication::primaryScreen();
        if (!screen && !QGuiApplication::screens().isEmpty())
            screen = QGuiApplication::screens().first();
        if (!screen)
            return 500;
        screenWidth = screen->geometry().width();
    }
    return std::max(0.0, (screenWidth - m_settings.width) * 0.5);
}

void ConfigWindow::updatePositionSliderLimits()
{
    if (!m_xOffsetSlider)
        return;
    const double m = computeMaxXOffset();
    const double value = m_xOffsetSlider->exactValue();
    m_xOffsetSlider->setExactRange(-m, m);
    m_xOffsetSlider->setExactValue(std::max(std::min(value, m), -m));
}

void ConfigWindow::configChanged()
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
    emit onSettingsChanged();

    const auto integer = [](double value) {
        return QString::number(static_cast<long long>(value));
    };
    Analytics &analytics = Analytics::shared();
    analytics.trackSettingChanged(QStringLiteral("width"), integer(m_settings.width));
    analytics.trackSettingChanged(QStringLiteral("height"), integer(m_settings.height));
    analytics.trackSettingChanged(QStringLiteral("fontSize"), integer(m_settings.fontSize));
    analytics.trackSettingChanged(QStringLiteral("scrollRate"), rawValue(m_settings.scrollRate));
}

// --- Displays

void ConfigWindow::rebuildScreenPopup()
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

void ConfigWindow::screenSelectionChanged()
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
    emit onSettingsChanged();
    Analytics::shared().trackScreenChanged(index);
}

void ConfigWindow::placeBelowPrompter(const QRect &screenGeometry, double prompterHeight,
                                      int prompterLeft, int prompterWidth)
{
    // The size follows the column, which may just have shown or hidden a row.
    layout()->activate();
    const QSize size = frameGeometry().size();
    int x = screenGeometry.left() + (screenGeometry.width() - size.width()) / 2;
    const double below = std::isfinite(prompterHeight)
                             ? std::clamp(prompterHeight, 0.0, double(screenGeometry.height()))
                             : 0.0;
    int y = screenGeometry.top() + static_cast<int>(std::lround(below));
    if (y + size.height() > screenGeometry.bottom() + 1 && prompterWidth > 0) {
        // No room below a tall prompter, which stays above every window: beside it, on the side
        // with more room, if the window fits there.
        const int gap = 12;
        const int roomLeft = prompterLeft - screenGeometry.left();
        const int roomRight = screenGeometry.right() + 1 - (prompterLeft + prompterWidth);
        if (std::max(roomLeft, roomRight) >= size.width() + gap) {
            x = roomRight >= roomLeft ? prompterLeft + prompterWidth + gap
                                      : prompterLeft - gap - size.width();
            y = screenGeometry.top();
        }
    }
    // Never past the screen's edges, with the controls out of reach; where nothing else fits it
    // rises, under the prompter rather than out of sight.
    x = std::max(screenGeometry.left(), std::min(x, screenGeometry.right() + 1 - size.width()));
    y = std::max(screenGeometry.top(), std::min(y, screenGeometry.bottom() + 1 - size.height()));
    move(x, y);
}

// --- Reload and refresh

void ConfigWindow::refreshUI()
{
    m_widthSlider->setExactValue(m_settings.width);
    m_heightSlider->setExactValue(m_settings.height);
    m_fontSlider->setExactValue(m_settings.fontSize);
    updatePositionSliderLimits();
    m_xOffsetSlider->setExactValue(m_settings.xOffset);
    updateScrollRateSelection(m_settings.scrollRate);
    updateValueLabels();
    m_obsidianToggle->setChecked(m_settings.enabledSourceTypes.contains(SourceType::obsidian));
    updateObsidianStatus();
    rebuildSourcePopup();
    rebuildScreenPopup();
    updateAccessibilityStatus();
}

void ConfigWindow::startPeriodicRefresh()
{
    stopPeriodicRefresh();
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(refreshIntervalMs);
    connect(m_refreshTimer, &QTimer::timeout, this, [this] {
        updateObsidianStatus();
        updateAccessibilityStatus();
    });
    m_refreshTimer->start();
}

void ConfigWindow::stopPeriodicRefresh()
{
    delete m_refreshTimer;
    m_refreshTimer = nullptr;
}

bool ConfigWindow::isRefreshing() const
{
    return m_refreshTimer && m_refreshTimer->isActive();
}

void ConfigWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!isRefreshing())
        startPeriodicRefresh();
}

void ConfigWindow::hideEvent(QHideEvent *event)
{
    // Closing only hides the window; either way nothing needs refreshing until it is back.
    stopPeriodicRefresh();
    QWidget::hideEvent(event);
}

void ConfigWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Coming back from the system settings: show the permission as it is now.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        updateAccessibilityStatus();
}

// --- Integrations

void ConfigWindow::updateObsidianStatus()
{
    const bool enabled = m_settings.enabledSourceTypes.contains(SourceType::obsidian);
    m_obsidianStatusRow->setVisible(enabled);
    m_obsidianConfigButton->setVisible(enabled);
    if (!enabled) {
        m_obsidianStatusLabel->clear();
        return;
    }
    auto *dot = static_cast<StatusDot *>(m_obsidianStatusDot);
    if (!ObsidianSource::isPluginInstalled()) {
        dot->setColor(SystemColors::orange());
        m_obsidianStatusLabel->setText(QStringLiteral("Plugin not found"));
    } else if (ObsidianSource::isPluginEnabled()) {
        dot->setColor(SystemColors::green());
        m_obsidianStatusLabel->setText(QStringLiteral("Plugin active"));
    } else {
        dot->setColor(SystemColors::orange());
        m_obsidianStatusLabel->setText(QStringLiteral("Disabled in Obsidian"));
    }
}

void ConfigWindow::reinstallObsidianPlugin()
{
    const ObsidianSource::InstallResult result = ObsidianSource::installPlugin();
    Analytics::shared().trackObsidianPluginInstalled(result.success);
    QIcon icon;
    if (result.success) {
        if (const std::optional<QString> path = ObsidianSource::obsidianAppPath())
            icon = ApplicationIcon::forApplicationPath(*path);
    }
    showAlert(result.success ? QStringLiteral("Plugin Reinstalled")
                             : QStringLiteral("Installation Failed"),
              result.message, !result.success, icon);
    updateObsidianStatus();
}

void ConfigWindow::obsidianToggleChanged(bool on)
{
    if (m_sourceManager)
        m_sourceManager->setSourceEnabled(SourceType::obsidian, on);
    Analytics::shared().track(on ? QStringLiteral("source_enabled")
                                 : QStringLiteral("source_disabled"),
                              {{QStringLiteral("source_type"), rawValue(SourceType::obsidian)}});
    updateObsidianStatus();
    rebuildSourcePopup();
    if (!on) {
        const int index = m_sourcePopup->findData(static_cast<int>(m_settings.activeSourceType));
        if (index >= 0)
            m_sourcePopup->setCurrentIndex(index);
        updateSourceConfigVisibility();
        emit onSourceChanged(m_settings.activeSourceType);
        return;
    }
    // The plugin is put in place the first time the integration is switched on.
    if (!ObsidianSource::isPluginInstalled())
        reinstallObsidianPlugin();
}

// --- Active source

void ConfigWindow::rebuildSourcePopup()
{
    m_sourcePopup->clear();
    for (SourceType type : m_settings.getEnabledSources())
        m_sourcePopup->addItem(sourceTitle(type), static_cast<int>(type));
    const int index = m_sourcePopup->findData(static_cast<int>(m_settings.activeSourceType));
    if (index >= 0)
        m_sourcePopup->setCurrentIndex(index);
    updateSourceConfigVisibility();
}

void ConfigWindow::updateSourceConfigVisibility()
{
    if (!m_sourceConfigContainer)
        return;
    const bool notes = m_settings.activeSourceType == SourceType::appleNotes;
    m_sourceConfigContainer->setVisible(notes);
    if (notes) {
        showNoteName(m_settings.appleNotesConfig ? m_settings.appleNotesConfig->noteName
                                                 : QStringLiteral("No note selected"));
    }
}

void ConfigWindow::showNoteName(const QString &name)
{
    // A long title ends in an ellipsis; the whole one is in the tooltip.
    m_noteNameField->setText(
        m_noteNameField->fontMetrics().elidedText(name, Qt::ElideRight, m_noteNameField->width()));
    m_noteNameField->setToolTip(name);
}

void ConfigWindow::sourceTypeChanged()
{
    const QVariant data = m_sourcePopup->currentData();
    if (!data.isValid())
        return;
    const int raw = data.toInt();
    if (raw < 0 || raw >= static_cast<int>(allSourceTypes.size()))
        return;
    const auto source = static_cast<SourceType>(raw);
    m_settings.activeSourceType = source;
    m_settings.save();
    if (m_sourceManager)
        m_sourceManager->setActiveSource(source);
    updateSourceConfigVisibility();
    emit onSourceChanged(source);
}

// --- Notes

void ConfigWindow::selectNote()
{
    if (!noteLister) {
        showNoteList({});
        return;
    }
    QPointer<ConfigWindow> self(this);
    noteLister([self](NoteListing listing) {
        if (self)
            self->showNoteList(listing);
    });
}

void ConfigWindow::showNoteList(const NoteListing &listing)
{
    if (listing.error) {
        if (listing.error->kind() == ContentSourceError::Kind::permissionDenied) {
            if (openAutomationPreferences)
                openAutomationPreferences();
            return;
        }
        showAlert(QStringLiteral("Error"), listing.error->errorDescription(), true);
        return;
    }
    if (listing.notes.empty()) {
        showAlert(QStringLiteral("No Notes Found"),
                  QStringLiteral("You don't have any notes in Apple Notes yet."), false);
        return;
    }
    showNoteSelectionSheet(listing.notes);
}

void ConfigWindow::showNoteSelectionSheet(const std::vector<AppleNotesConfiguration> &notes)
{
    auto *sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("config_noteSheet"));
    dressSheet(sheet);
    sheet->setWindowTitle(QStringLiteral("Select a Note"));
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(8);
    layout->addWidget(makeLabel(QStringLiteral("Select a Note"),
                                systemFont(13, FontDescriptor::Weight::Semibold), labelColor()));
    layout->addWidget(
        makeLabel(QStringLiteral("Choose the note to display:"), systemFont(11), labelColor()));
    auto *popup = new QComboBox;
    popup->setObjectName(QStringLiteral("config_notePopup"));
    popup->setFixedSize(300, 25);
    for (const AppleNotesConfiguration &note : notes)
        popup->addItem(note.noteName, QStringList{note.noteId, note.noteName});
    darkenPopupList(popup);
    layout->addWidget(popup);
    auto *buttons = new QDialogButtonBox;
    QPushButton *select =
        buttons->addButton(QStringLiteral("Select"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    select->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, sheet, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, sheet, &QDialog::reject);
    layout->addWidget(buttons);

    QPointer<ConfigWindow> self(this);
    connect(sheet, &QDialog::finished, this, [self, popup](int result) {
        if (!self || result != QDialog::Accepted)
            return;
        const QStringList pair = popup->currentData().toStringList();
        if (pair.size() != 2)
            return;
        const AppleNotesConfiguration config{pair.at(0), pair.at(1)};
        self->m_settings.appleNotesConfig = config;
        self->m_settings.save();
        if (self->m_sourceManager)
            self->m_sourceManager->updateAppleNotesConfig(config);
        self->showNoteName(config.noteName);
    });
    sheet->open();
    popup->setFocus();
}

// --- Accessibility

void ConfigWindow::updateAccessibilityStatus()
{
    const bool trusted = PermissionManager::isTrusted();
    static_cast<StatusDot *>(m_accessibilityDot)
        ->setColor(trusted ? SystemColors::green() : SystemColors::orange());
    m_accessibilityLabel->setText(QStringLiteral("Accessibility"));
    m_accessibilityFixButton->setVisible(!trusted);
}

void ConfigWindow::fixAccessibility()
{
    m_permissionManager->resetAndRequestAccessibility();
}

// --- Sheets

void ConfigWindow::showAlert(const QString &message, const QString &informative, bool warning,
                             const QIcon &icon)
{
    auto *alert = new QMessageBox(warning ? QMessageBox::Warning : QMessageBox::Information,
                                  message, message, QMessageBox::Ok, this);
    alert->setObjectName(QStringLiteral("config_alert"));
    dressSheet(alert);
    alert->setInformativeText(informative);
    // Wide enough that a sentence of the installer reads as two or three lines, not a column.
    if (auto *text = alert->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        text->setMinimumWidth(260);
    if (auto *title = alert->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        title->setFont(systemFont(13, FontDescriptor::Weight::Semibold));
    if (!icon.isNull())
        alert->setIconPixmap(icon.pixmap(QSize(64, 64), devicePixelRatioF()));
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}
