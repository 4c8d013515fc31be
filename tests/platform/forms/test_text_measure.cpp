// The estimate of a text's width from its letters and pairs: never short of
// the text shaped whole, in any font, and kept with the font.

#include "platform/forms/text_measure.h"

#include <QFontDatabase>

#include <gtest/gtest.h>

#include <random>
#include <vector>

using platform::forms::TextMeasure;

namespace {

std::vector<char16_t> letters(char16_t first, char16_t last)
{
    std::vector<char16_t> all;
    for (char16_t c = first; c <= last; ++c) {
        if (QChar::category(char32_t(c)) != QChar::Other_NotAssigned && !QChar::isMark(c))
            all.push_back(c);
    }
    return all;
}

std::vector<char16_t> joined(std::initializer_list<std::vector<char16_t>> parts)
{
    std::vector<char16_t> all;
    for (const std::vector<char16_t> &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Words of Latin, Greek, Cyrillic or Armenian letters, or of their capitals,
// which the fonts kern most, each word of any of the four scripts, with up
// to two signs, digits or spaces between them.
class RandomTexts {
public:
    QString next()
    {
        const std::vector<char16_t> *const scripts[] = {&m_latin, &m_greek, &m_cyrillic, &m_armenian};
        const std::vector<char16_t> *const capitals[] = {&m_latinCapitals, &m_greekCapitals,
                                                         &m_cyrillicCapitals, &m_armenian};
        const std::vector<char16_t> *const between[] = {&m_names, &m_names, &m_signs, &m_spaces, &m_digits};
        const auto *const words = m_random() % 2 ? capitals : scripts;
        QString text;
        const qsizetype length = 2 + m_random() % 28;
        while (text.size() < length) {
            const std::vector<char16_t> &script = *words[m_random() % 4];
            for (unsigned letter = m_random() % 6; letter < 6; ++letter)
                text += pick(script);
            for (unsigned sign = m_random() % 4; sign < 2; ++sign)
                text += pick(*between[m_random() % 5]);
        }
        return text;
    }

private:
    QChar pick(const std::vector<char16_t> &from) { return QChar(from[m_random() % from.size()]); }

    std::mt19937 m_random{46};
    std::vector<char16_t> m_latin = joined({letters(u'A', u'Z'), letters(u'a', u'z'), letters(0xC0, 0xD6),
                                            letters(0xD8, 0xF6), letters(0xF8, 0x24F)});
    std::vector<char16_t> m_greek =
        joined({letters(0x386, 0x386), letters(0x388, 0x3CE), letters(0x3D0, 0x3FF)});
    std::vector<char16_t> m_cyrillic = letters(0x400, 0x52F);
    std::vector<char16_t> m_armenian = joined({letters(0x531, 0x556), letters(0x561, 0x587)});
    std::vector<char16_t> m_latinCapitals = letters(u'A', u'Z');
    std::vector<char16_t> m_greekCapitals = joined({letters(0x386, 0x386), letters(0x388, 0x3AB)});
    std::vector<char16_t> m_cyrillicCapitals = letters(0x400, 0x42F);
    std::vector<char16_t> m_digits = letters(u'0', u'9');
    std::vector<char16_t> m_signs = joined({letters(0x21, 0x2F),
                                            letters(0x3A, 0x40),
                                            letters(0x5B, 0x60),
                                            letters(0x7B, 0x7E),
                                            letters(0xA1, 0xBF),
                                            {0xD7, 0xF7},
                                            letters(0x2B0, 0x2FF),
                                            {0x374, 0x375, 0x37E, 0x384, 0x385, 0x387},
                                            {0x589, 0x58A}});
    std::vector<char16_t> m_spaces = {u' ', u' ', u' ', 0xA0};
    // The signs of names and dates.
    std::vector<char16_t> m_names = {u'-', u'.', u',', u'\'', u'(', u')', u'/', u'"', u' '};
};

} // namespace

// In every font installed that has Latin letters, at small to large sizes.
TEST(TextMeasureTest, TheEstimateIsNeverShortOfTheTextShapedWhole)
{
    int fonts = 0;
    for (const QString &family : QFontDatabase::families(QFontDatabase::Latin)) {
        if (QFontDatabase::isPrivateFamily(family))
            continue;
        ++fonts;
        for (const int pixels : {9, 13, 16, 21}) {
            QFont font(family);
            font.setPixelSize(pixels);
            TextMeasure measure(font);
            RandomTexts texts;
            int shorts = 0;
            for (int i = 0; i < 400; ++i) {
                const QString text = texts.next();
                const std::optional<qreal> estimate = measure.estimate(text);
                const qreal whole = measure.measure(text);
                if (estimate && *estimate < whole && ++shorts <= 3) {
                    ADD_FAILURE() << family.toStdString() << " " << pixels << " px: " << text.toStdString()
                                  << " estimated " << *estimate << ", needs " << whole;
                }
            }
        }
    }
    EXPECT_GT(fonts, 0);
}

// Qt shapes a text of more than 4096 characters in pieces, and kerns no
// pair across them.
TEST(TextMeasureTest, ALongTextIsNeverEstimatedShort)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    TextMeasure measure(font);
    for (const QString &text :
         {QStringLiteral("AV").repeated(2049), QString(4095, u'x') + QStringLiteral("AV"),
          QStringLiteral("AV").repeated(5000)}) {
        SCOPED_TRACE(text.size());
        const std::optional<qreal> estimate = measure.estimate(text);
        if (estimate) {
            EXPECT_GE(*estimate, measure.measure(text));
        }
    }
}

TEST(TextMeasureTest, AFontsMeasuresAreKeptWhileItIsInUse)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    const std::shared_ptr<TextMeasure> measure = TextMeasure::of(font);
    EXPECT_EQ(TextMeasure::of(QFont(font)), measure) << "the same font again";

    // Fonts that differ in what their texts need have measures of their own.
    QFont bigger = font;
    bigger.setPixelSize(14);
    QFont bold = font;
    bold.setBold(true);
    QFont unkerned = font;
    unkerned.setKerning(false);
    QFont hinted = font;
    hinted.setHintingPreference(QFont::PreferFullHinting);
    const QString kerned = QStringLiteral("AVAVAVAVAVAV To, Yo.");
    for (const QFont &other : {bigger, bold, unkerned, hinted}) {
        SCOPED_TRACE(other.toString().toStdString());
        const std::shared_ptr<TextMeasure> otherMeasure = TextMeasure::of(other);
        EXPECT_NE(otherMeasure, measure);
        const std::optional<qreal> estimate = otherMeasure->estimate(kerned);
        ASSERT_TRUE(estimate.has_value());
        EXPECT_EQ(*estimate, QFontMetricsF(other).horizontalAdvance(kerned));
    }
    EXPECT_EQ(TextMeasure::of(font), measure) << "kept beside other fonts";

    // Only a few fonts are kept: one not asked for since many others goes.
    for (int pixels = 20; pixels < 40; ++pixels) {
        QFont other = font;
        other.setPixelSize(pixels);
        TextMeasure::of(other);
    }
    EXPECT_NE(TextMeasure::of(font), measure);
}
