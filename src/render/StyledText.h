#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// A font as the renderer asks for it; the UI layer resolves it to a real face.
struct FontDescriptor
{
    enum class Role { System, Monospace };
    enum class Weight { Regular, Medium, Semibold, Bold };

    Role role = Role::System;
    double pointSize = 0;
    Weight weight = Weight::Regular;
    bool italic = false;

    static FontDescriptor system(double pointSize, Weight weight)
    {
        return {Role::System, pointSize, weight, false};
    }
    static FontDescriptor monospace(double pointSize, Weight weight)
    {
        return {Role::Monospace, pointSize, weight, false};
    }
    // The same face with the italic trait; weight and size are kept.
    FontDescriptor italicized() const
    {
        FontDescriptor copy = *this;
        copy.italic = true;
        return copy;
    }

    bool operator==(const FontDescriptor &) const = default;
};

// Colour components in 0..1.
struct Rgba
{
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static Rgba fromRgb8(int red, int green, int blue, double alpha = 1.0)
    {
        return {red / 255.0, green / 255.0, blue / 255.0, alpha};
    }
    Rgba withAlpha(double newAlpha) const { return {red, green, blue, newAlpha}; }

    bool operator==(const Rgba &) const = default;
};

struct ParagraphStyle
{
    // Natural follows the writing direction of the paragraph.
    enum class Alignment { Natural, Left, Center, Right, Justified };

    double firstLineHeadIndent = 0;
    double headIndent = 0;
    // Negative: measured from the trailing edge, as the text views we mirror do.
    double tailIndent = 0;
    double paragraphSpacingBefore = 0;
    // Space after the paragraph.
    double paragraphSpacing = 0;
    Alignment alignment = Alignment::Natural;
    // 1 to 6 for a heading, which makes the paragraph a section of the script; 0 otherwise.
    int headingLevel = 0;

    bool operator==(const ParagraphStyle &) const = default;
};

// The attributes of one character. Every one may be absent; a character with none at all
// (such as the line break between rendered lines) takes whatever the view defaults to.
struct TextAttributes
{
    std::optional<FontDescriptor> font;
    std::optional<Rgba> foregroundColor;
    std::optional<Rgba> backgroundColor;
    std::optional<ParagraphStyle> paragraphStyle;
    // 0 none, 1 single (the values of the text system we mirror).
    std::optional<int> strikethroughStyle;

    bool isEmpty() const
    {
        return !font && !foregroundColor && !backgroundColor && !paragraphStyle &&
               !strikethroughStyle;
    }

    bool operator==(const TextAttributes &) const = default;
};

struct TextRun
{
    qsizetype start = 0;
    qsizetype length = 0;
    TextAttributes attributes;

    bool operator==(const TextRun &) const = default;
};

// A run as StyledText keeps it: its attributes are the text's style(run.style).
struct StyledRun
{
    qsizetype start = 0;
    qsizetype length = 0;
    quint32 style = 0;
};

// Attributed text: a UTF-16 string plus runs of attributes. The runs always cover the whole text
// in order, without gaps, and neighbours always differ, so equal texts have equal runs.
// Positions and lengths are UTF-16 code units. A script has a handful of distinct attribute sets
// over tens of thousands of runs, so each set is kept once and a run names it by index.
class StyledText
{
public:
    StyledText() = default;
    explicit StyledText(const QString &text, const TextAttributes &attributes = {});

    const QString &text() const { return m_text; }
    qsizetype length() const { return m_text.size(); }
    bool isEmpty() const { return m_text.isEmpty(); }
    // The runs with their attributes, as values: for checks; readers of a long text walk
    // packedRuns() instead.
    std::vector<TextRun> runs() const;
    const std::vector<StyledRun> &packedRuns() const { return m_runs; }
    // Distinct from every other style of this text.
    const TextAttributes &style(quint32 index) const { return m_styles[index]; }

    // Room for this much text and this many runs, so that long scripts grow without copies.
    void reserve(qsizetype textCapacity, size_t runCapacity);

    void append(QStringView text, const TextAttributes &attributes = {});
    void append(const StyledText &other);

    // Each setter changes one attribute over [start, start + length) and leaves the others.
    // The range is clipped to the text.
    void setFont(qsizetype start, qsizetype length, const FontDescriptor &font);
    void setForegroundColor(qsizetype start, qsizetype length, const Rgba &color);
    void setBackgroundColor(qsizetype start, qsizetype length, const Rgba &color);
    void setParagraphStyle(qsizetype start, qsizetype length, const ParagraphStyle &style);
    void setStrikethroughStyle(qsizetype start, qsizetype length, int style);

    // The same text with every font `points` larger (smaller when negative).
    StyledText withFontsLarger(double points) const;
    // The attributes of the character at `index`; none outside the text.
    TextAttributes attributesAt(qsizetype index) const;

    // Replaces [start, start + length) by `text` carrying exactly `attributes`.
    void replace(qsizetype start, qsizetype length, const QString &text,
                 const TextAttributes &attributes);

    // One edit of a batch for replaceAll(): a range of the text as it is before the batch.
    struct Replacement
    {
        qsizetype start = 0;
        qsizetype length = 0;
        QString text;
        TextAttributes attributes;
    };
    // Applies replacements sorted by start and not overlapping, in one pass over the text.
    void replaceAll(const std::vector<Replacement> &replacements);

private:
    void modify(qsizetype start, qsizetype length,
                const std::function<void(TextAttributes &)> &change);
    // Index of the run holding `position`; the position must be inside the text.
    size_t runIndexAt(qsizetype position) const;
    // Makes `position` a run boundary and returns the index of the run starting there.
    size_t splitAt(qsizetype position);
    // The index of `attributes` among the styles, added when new.
    quint32 styleIndex(const TextAttributes &attributes);
    static void pushRun(std::vector<StyledRun> &runs, qsizetype start, qsizetype length,
                        quint32 style);
    void coalesce(size_t from, size_t to);

    QString m_text;
    std::vector<StyledRun> m_runs;
    std::vector<TextAttributes> m_styles;
};
