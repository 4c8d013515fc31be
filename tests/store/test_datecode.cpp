// The nine-character date code, both ways.

#include "platform/app/error.h"
#include "store/datecode.h"
#include "tests/support/scripted_ui.h"

#include <gtest/gtest.h>

namespace {

// EncodeDate packs year, month, day and qualifier into nine digits so that plain text order is
// date order. The last digit stands for the qualifier: 0 for Bef., 1 for none, 2 for Abt., 9 for
// Aft.
TEST(EncodeDate, Table)
{
    struct Case {
        const char *qualifier;
        int year, month, day;
        const char *code;
    };
    // "Aft." fills missing parts with nines: year 1905 alone gives 1905 99 99 9, while 3/1905
    // gives 1905 03 99 9. Other qualifiers fill with zeros. A negative year is written as 0000,
    // and an unknown word such as "circa" counts as no qualifier.
    const Case cases[] = {
        {"", 1905, 3, 5, "190503051"},      {"Abt.", 1905, 0, 0, "190500002"},
        {"Bef.", 1905, 3, 0, "190503000"},  {"Aft.", 1905, 0, 0, "190599999"},
        {"Aft.", 1905, 3, 0, "190503999"},  {"aft.", 1905, 3, 5, "190503059"},
        {"", 0, 0, 0, "999999999"},         {"", -5, 3, 0, "000003001"},
        {"Aft.", 0, 0, 0, "000099999"},     {"Bef.", 0, 0, 0, "000000000"},
        {"Abt.", 0, 0, 0, "000000002"},     {"ABT.", 12, 1, 31, "001201312"},
        {"circa", 1905, 0, 0, "190500001"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(store::EncodeDate(c.qualifier, c.year, c.month, c.day), c.code)
            << c.qualifier << " " << c.year << "-" << c.month << "-" << c.day;
}

TEST(EncodeDate, CodesSortInDateOrder)
{
    // The last three digits decide here: 190000000, 190000001 and 190000002 come before January's
    // 190001001, and "Aft." with 190099999 closes the year.
    const QStringList ordered = {
        store::EncodeDate("Bef.", 1900, 0, 0), store::EncodeDate("", 1900, 0, 0),
        store::EncodeDate("Abt.", 1900, 0, 0), store::EncodeDate("", 1900, 1, 0),
        store::EncodeDate("Aft.", 1900, 0, 0), store::NoDateCode,
    };
    QStringList sorted = ordered;
    sorted.sort();
    EXPECT_EQ(sorted, ordered);
}

TEST(DecodeDate, Table)
{
    testsupport::ScriptedUiScope ui;
    struct Case {
        const char *code;
        int qualifier, year, month, day;
        const char *display;
        bool badLast;
    };
    // The decoded qualifier is an index, not the code's digit: 1 gives 0, 2 gives 1, 0 gives 2 and
    // 9 gives 3. Month 13 is handed back as it stands, but the display leaves it out.
    const Case cases[] = {
        {"190503051", 0, 1905, 3, 5, " 5 Mar 1905", false},
        {"190503052", 1, 1905, 3, 5, "Abt. 5 Mar 1905", false},
        {"190606002", 1, 1906, 6, 0, "Abt. June 1906", false},
        {"190599999", 3, 1905, 0, 0, "Aft. 1905", false},
        {"190513001", 0, 1905, 13, 0, " 1905", false},
        {"190507000", 2, 1905, 7, 0, "Bef. July 1905", false},
        {"000000001", 0, 0, 0, 0, " 0", false},
        {"190503057", 42, 1905, 3, 5, " 5 Mar 1905", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        ui->clear();
        if (c.badLast)
            ui->answer(platform::Answer::OK);
        // The odd starting values show which outputs were written. A bad last digit leaves the
        // qualifier at 42 while the other three are still filled.
        int qualifier = 42, year = -1, month = -1, day = -1;
        store::DecodeDate(c.code, qualifier, year, month, day);
        EXPECT_EQ(qualifier, c.qualifier);
        EXPECT_EQ(year, c.year);
        EXPECT_EQ(month, c.month);
        EXPECT_EQ(day, c.day);
        if (c.badLast) {
            ASSERT_EQ(ui->prompts().size(), 1u);
            EXPECT_EQ(ui->last().text, "Internal Error: Bad last character in the date string");
            EXPECT_EQ(ui->last().style, platform::mb::OKOnly);
            EXPECT_EQ(ui->last().title, "");
            // FormatEncodedDate is given the same bad digit below, so another answer is queued for
            // it.
            ui->answer(platform::Answer::OK);
        }
        EXPECT_EQ(store::FormatEncodedDate(c.code), c.display);
    }
}

TEST(FormatEncodedDate, NoDateIsTheEmptyText)
{
    testsupport::ScriptedUiScope ui;
    // Read part by part this code would be "Aft." with year 9999, so the formatter has to treat it
    // as a case of its own.
    EXPECT_EQ(store::FormatEncodedDate("999999999"), "");
    EXPECT_TRUE(ui->prompts().empty());
}

TEST(DecodeDate, PartsThatAreNotDigitsAreATypeMismatch)
{
    // The first two codes break the year and the month, and the empty one has no digits at all.
    // The seven-character one splits into 1905, 03 and 1, so it decodes without an error.
    for (const char *code : {"19x503051", "1905ab051", "", "1905031"}) {
        int q = 0, y = 0, m = 0, d = 0;
        if (QString(code) == "1905031") {
            // Short codes are read from their start: day "1".
            store::DecodeDate(code, q, y, m, d);
            EXPECT_EQ(d, 1);
            continue;
        }
        try {
            store::DecodeDate(code, q, y, m, d);
            ADD_FAILURE() << code << " was decoded";
        } catch (const platform::Error &e) {
            EXPECT_EQ(e.number(), 13) << code;
        }
    }
}

} // namespace
