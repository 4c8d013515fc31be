#include "platform/forms/text_measure.h"

#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QTextLayout>

#include <cmath>
#include <iterator>
#include <limits>
#include <list>
#include <utility>

namespace platform::forms {

// Why an estimate is never short. A text is shaped in runs of one script
// each: a sign, digit or space goes with the run of the letter before it, or
// at the start of the text with the first letter. Within a run each glyph
// advances by its own width and its kerning with the next; two runs do not
// kern. So a text whose letters are all the font's own (a font standing in
// is chosen by the script of the run) and take no shaping but kerning is as
// wide as its letters and the kerning of each pair of them within a run, in
// that run's script:
// - a pair with a letter, shaped alone, is in the letter's script, the run's;
// - a pair of signs alone is in no script, and fonts kern signs by script:
//   it is measured after a letter of its run's script, whose own kerning
//   with it drops out.
// Any other text, or one with a pair the font joins or replaces in its
// script (a ligature, whose neighbours kern against it), is measured whole.

namespace {

// Latin, Greek, Cyrillic and Armenian letters, signs and digits.
constexpr char16_t SimpleEnd = 0x0590;

constexpr std::int32_t Unmeasured = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t NotSimple = -1;
// The kerning of a pair whose glyphs are not the letters' own.
constexpr std::int32_t Shaped = std::numeric_limits<std::int32_t>::min();
constexpr std::int16_t TableUnmeasured = std::numeric_limits<std::int16_t>::min();
constexpr std::int16_t TableShaped = TableUnmeasured + 1;

constexpr std::uint8_t Common = QChar::Script_Common;

// The scripts whose signs are estimated, with a letter of each after which
// they are measured.
struct RunLetter {
    std::uint8_t script;
    char16_t letter;
};
constexpr RunLetter RunLetters[] = {
    {QChar::Script_Latin, u'n'},
    {QChar::Script_Greek, u'\u03bd'},
    {QChar::Script_Cyrillic, u'\u043d'},
    {QChar::Script_Armenian, u'\u0576'},
};
static_assert(std::size(RunLetters) == TextMeasure::RunScripts);

// Controls, the soft hyphen, marks and unassigned code points are not.
bool isSimple(char16_t c)
{
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD || QChar::isMark(c))
        return false;
    const QChar::Script script = QChar::script(char32_t(c));
    return script != QChar::Script_Unknown && script != QChar::Script_Inherited;
}

// The fonts whose measures are kept, the last asked for first.
struct Kept {
    QString key;
    std::shared_ptr<TextMeasure> measure;
};

constexpr std::size_t KeptFonts = 8;

std::list<Kept> &keptFonts()
{
    static std::list<Kept> kept;
    return kept;
}

} // namespace

std::shared_ptr<TextMeasure> TextMeasure::of(const QFont &font)
{
    std::list<Kept> &kept = keptFonts();
    static const bool forgetsOnNewFonts = [&kept] {
        // Fonts added or removed can change what a font's letters are drawn with.
        if (qGuiApp)
            QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp,
                             [&kept] { kept.clear(); });
        return true;
    }();
    Q_UNUSED(forgetsOnNewFonts);
    // What the font's key leaves out changes widths too: the resolution,
    // kerning, hinting and the families that stand in.
    const QString key = font.key() + QLatin1Char('@') + QString::number(QFontMetricsF(font).fontDpi()) +
                        QLatin1Char(font.kerning() ? 'k' : '-') + QString::number(font.hintingPreference()) +
                        font.families().join(QLatin1Char(','));
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->key == key) {
            kept.splice(kept.begin(), kept, it);
            return it->measure;
        }
    }
    kept.push_front({key, std::make_shared<TextMeasure>(font)});
    if (kept.size() > KeptFonts)
        kept.pop_back();
    return kept.front().measure;
}

TextMeasure::TextMeasure(const QFont &font)
    : m_font(font), m_metrics(font), m_own(QRawFont::fromFont(font)),
      m_letters(SimpleEnd, {Unmeasured, Common})
{
}

inline const TextMeasure::Letter *TextMeasure::simple(char16_t c)
{
    if (c >= SimpleEnd)
        return nullptr;
    Letter &l = m_letters[c];
    if (l.advance == Unmeasured) {
        if (isSimple(c) && m_own.supportsCharacter(QChar(c))) {
            l.script = std::uint8_t(QChar::script(char32_t(c)));
            l.advance = std::int32_t(unitsOf(QString(QChar(c))));
        } else {
            l.advance = NotSimple;
        }
    }
    return l.advance == NotSimple ? nullptr : &l;
}

template<char16_t End>
template<class Measure>
inline std::int32_t TextMeasure::Pairs<End>::kerning(char16_t a, char16_t b, Measure measure)
{
    if (a >= End || b >= End) {
        const quint32 key = quint32(a) << 16 | b;
        auto it = m_hash.constFind(key);
        if (it == m_hash.cend())
            it = m_hash.insert(key, measure());
        return *it;
    }
    if (m_table.empty())
        m_table.assign(std::size_t(End) * End, TableUnmeasured);
    std::int16_t &kept = m_table[std::size_t(a) * End + b];
    if (kept == TableUnmeasured) {
        const std::int32_t pair = measure();
        // A kerning beyond the table's range, at a giant size, is measured whole.
        kept = pair == Shaped || pair <= TableShaped || pair > std::numeric_limits<std::int16_t>::max()
                   ? TableShaped
                   : std::int16_t(pair);
    }
    return kept == TableShaped ? Shaped : kept;
}

inline std::int32_t TextMeasure::kerning(std::size_t signsRun, char16_t a, char16_t b)
{
    if (signsRun == NoRun)
        return m_pairs.kerning(a, b, [&] { return measurePair(a, b); });
    // Signs in a run of a script not listed are measured whole.
    if (signsRun >= RunScripts)
        return Shaped;
    return m_signs[signsRun].kerning(a, b, [&] { return measureSigns(signsRun, a, b); });
}

std::optional<qreal> TextMeasure::estimate(const QString &text)
{
    // Qt shapes a longer text in pieces, with no kerning across them.
    if (text.size() > 4096)
        return std::nullopt;
    const auto *const begin = reinterpret_cast<const char16_t *>(text.utf16());
    const auto *const end = begin + text.size();
    // Signs before the first letter take its script.
    std::uint8_t run = Common;
    for (const char16_t *at = begin; at != end; ++at) {
        const Letter *l = simple(*at);
        if (!l)
            return std::nullopt;
        if (l->script != Common) {
            run = l->script;
            break;
        }
    }
    std::size_t runScript = runScriptOf(run);
    Units width = 0;
    const Letter *previous = nullptr;
    for (const char16_t *at = begin; at != end; ++at) {
        const Letter *l = simple(*at);
        if (!l)
            return std::nullopt;
        width += l->advance;
        if (l->script != Common && l->script != run) {
            run = l->script;
            runScript = runScriptOf(run);
        } else if (previous) {
            const bool signs = run != Common && previous->script == Common && l->script == Common;
            const std::int32_t pair = kerning(signs ? runScript : NoRun, at[-1], *at);
            if (pair == Shaped)
                return std::nullopt;
            width += pair;
        }
        previous = l;
    }
    return qreal(width) / 64;
}

TextMeasure::Units TextMeasure::unitsOf(const QString &text) const
{
    // Qt adds widths in 1/64 px: this is exact.
    return std::llround(m_metrics.horizontalAdvance(text) * 64);
}

std::size_t TextMeasure::runScriptOf(std::uint8_t script)
{
    std::size_t index = 0;
    while (index < RunScripts && RunLetters[index].script != script)
        ++index;
    return index;
}

std::int32_t TextMeasure::measurePair(char16_t a, char16_t b) const
{
    const QChar letters[] = {QChar(a), QChar(b)};
    const QString pair(letters, 2);
    if (!shapedOneByOne(pair))
        return Shaped;
    return std::int32_t(unitsOf(pair) - m_letters[a].advance - m_letters[b].advance);
}

std::int32_t TextMeasure::measureSigns(std::size_t runScript, char16_t a, char16_t b) const
{
    const QChar first[] = {QChar(RunLetters[runScript].letter), QChar(a)};
    const QString start(first, 2);
    const QString triple = start + QChar(b);
    if (!shapedOneByOne(triple))
        return Shaped;
    return std::int32_t(unitsOf(triple) - unitsOf(start) - m_letters[b].advance);
}

bool TextMeasure::shapedOneByOne(const QString &text) const
{
    QTextLayout layout(text, m_font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    return runs.size() == 1 && runs.at(0).glyphIndexes() == runs.at(0).rawFont().glyphIndexesForString(text);
}

} // namespace platform::forms
