#pragma once

#include <QStringView>

#include <vector>

class QTextDocument;

// Where the words of a laid-out script lie along its height, so that a pace in words per
// minute becomes a scroll speed in points per second at any reading position: a heading or the
// space between paragraphs holds few words per point and passes quickly, dense prose slowly,
// and the same pace holds at any width and font.
//
// A line's words are spread evenly over its height; the density at a position is averaged
// over a window of about one and a half lines each side, so the speed changes smoothly from
// line to line and never becomes infinite over a short gap.
class PaceMap
{
public:
    struct Line
    {
        double top = 0;
        double height = 0;
        int words = 0;
    };

    PaceMap() = default;
    // `lines` from top to bottom, not overlapping.
    explicit PaceMap(std::vector<Line> lines);
    // The lines of `document` as laid out now, `topInset` below the top of the view's content.
    static PaceMap fromDocument(const QTextDocument &document, double topInset);

    // Words a speaker says in `text`: pieces between blanks that hold a letter or a digit (a
    // bullet or a dash on its own is not said).
    static int wordsIn(QStringView text);

    int totalWords() const { return m_totalWords; }
    // The height of the script's usual line (the median); 0 without words.
    double lineHeight() const { return m_lineHeight; }
    bool isEmpty() const { return m_totalWords == 0; }
    // Where the first word's line starts and the last word's line ends.
    double firstWordTop() const;
    double lastWordBottom() const;

    // Words above `y`, counting the part of a line above it.
    double wordsAbove(double y) const;
    // Words per point around `y`.
    double density(double y) const;
    // The speed that keeps `wordsPerMinute` with the reading line at `y`. Where there are
    // no words nearby it is capped at a few times the speed of the script's mean density.
    double pointsPerSecond(double y, double wordsPerMinute) const;
    // Seconds the words below `y` take at `wordsPerMinute`.
    double secondsLeft(double y, double wordsPerMinute) const;

    // Over a gap with no words, no faster than this many times the mean-density speed.
    static constexpr double maximumSpeedFactor = 12;

private:
    std::vector<Line> m_lines;        // only lines with words
    std::vector<double> m_wordsAbove; // words above each line's top
    int m_totalWords = 0;
    double m_lineHeight = 0;
    double m_radius = 0;
    double m_meanDensity = 0;
};
