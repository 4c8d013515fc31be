#pragma once

// What a text needs on one line in a font: shaped whole, or estimated from
// the font's glyph advances and the kerning of pairs of letters, each
// measured once and kept with the font.

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform::forms {

class TextMeasure {
public:
    // The measures of the font, shared by every grid that shows it; those of
    // the last few fonts asked for are kept. On the windows' thread only.
    static std::shared_ptr<TextMeasure> of(const QFont &font);

    explicit TextMeasure(const QFont &font);

    // What the text needs, shaped whole.
    qreal measure(const QString &text) const { return m_metrics.horizontalAdvance(text); }
    // Never less than measure(text). None for a text that has to be
    // measured whole: one of letters shaped otherwise than one by one
    // (a ligature, marks, letters of scripts other than Latin, Greek,
    // Cyrillic and Armenian, a letter the font lacks).
    std::optional<qreal> estimate(const QString &text);

    // The scripts whose signs and spaces are kept by run.
    static constexpr std::size_t RunScripts = 4;

private:
    // Widths in Qt's own unit of text widths, 1/64 px, so that sums and
    // differences of them are exact.
    using Units = std::int64_t;

    struct Letter {
        std::int32_t advance;
        std::uint8_t script; // a QChar::Script
    };

    // A pair kept by itself, not by the script of its run.
    static constexpr std::size_t NoRun = RunScripts + 1;

    // The kerning of pairs, each measured when first asked for: a pair of
    // letters below End kept in a table, any other in a hash.
    template<char16_t End> class Pairs {
    public:
        template<class Measure> std::int32_t kerning(char16_t a, char16_t b, Measure measure);

    private:
        std::vector<std::int16_t> m_table;
        QHash<quint32, std::int32_t> m_hash;
    };

    // The letter, measured when first met; none for one measured whole.
    const Letter *simple(char16_t c);
    // The kerning of a pair: with signsRun a pair of signs in a run of that
    // script (RunScripts: of one not kept), NoRun any other. The least
    // int32 for a pair that has to be measured whole.
    std::int32_t kerning(std::size_t signsRun, char16_t a, char16_t b);
    // The pair measured: alone, or after a letter of the run's script.
    std::int32_t measurePair(char16_t a, char16_t b) const;
    std::int32_t measureSigns(std::size_t runScript, char16_t a, char16_t b) const;
    // The index of the script among those whose signs are kept by run;
    // RunScripts for another.
    static std::size_t runScriptOf(std::uint8_t script);
    // Whether the text is shaped in one run of one font whose glyphs are
    // those of its letters.
    bool shapedOneByOne(const QString &text) const;
    Units unitsOf(const QString &text) const;

    QFont m_font;
    QFontMetricsF m_metrics;
    QRawFont m_own; // the font's own glyphs, not those of fonts that stand in
    std::vector<Letter> m_letters;
    // Those of the first letters in the table.
    Pairs<0x0180> m_pairs;
    // By the script of their run, pairs of signs, digits and spaces; those
    // of ASCII in the table.
    std::array<Pairs<0x0080>, RunScripts> m_signs;
};

} // namespace platform::forms
