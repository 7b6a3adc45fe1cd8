// Margin boxes read as numbers.

#include <gtest/gtest.h>

#include "demo/MarginText.h"

namespace impaginatore::demo {
namespace {

// Each row passes its text and its own locale to MarginFromText and compares the optional result,
// so a rejected text must give no value rather than zero.
TEST(MarginFromText, CasesTable) {
    struct Row {
        const char* why;
        const char* text;
        QLocale locale;
        std::optional<float> expected;
    };
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    const QLocale c = QLocale::c();
    // In Italian the point has two readings: "1.440" has three digits after it and gives 1440,
    // while "2.5" cannot be a thousands group and gives 2.5. "1e39" fits a double but exceeds the
    // largest float, about 3.4e38.
    const std::vector<Row> rows = {
        {"a whole number", "2", c, 2.0f},
        {"blanks around it are ignored", "  3 ", c, 3.0f},
        {"the Italian decimal comma", "2,5", italian, 2.5f},
        {"a decimal point is understood in Italy too", "2.5", italian, 2.5f},
        {"the Italian thousands separator", "1.440", italian, 1440.0f},
        {"a negative margin is a number", "-1", c, -1.0f},
        {"narrowed to the nearest float", "0.1", c, 0.1f},
        {"empty is not a number", "", c, std::nullopt},
        {"only blanks is not a number", "   ", c, std::nullopt},
        {"letters are not a number", "due", c, std::nullopt},
        {"a number followed by letters is not a number", "2cm", c, std::nullopt},
        {"too large for a float", "1e39", c, std::nullopt},
        {"infinity is not a margin", "inf", c, std::nullopt},
        {"nan is not a margin", "nan", c, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Equality is exact, without tolerance, so "0.1" must give the very float 0.1f.
        EXPECT_EQ(row.expected, MarginFromText(QString::fromUtf8(row.text), row.locale));
    }
}

}  // namespace
}  // namespace impaginatore::demo
