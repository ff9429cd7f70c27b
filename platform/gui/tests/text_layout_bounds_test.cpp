// What may reach a text view from outside: a page too long is not read as
// HTML at all; plain text is cut to a size and its words to a length that
// Qt lays out quickly, without splitting a character.
#include "platform/gui/text_layout_bounds.h"

#include <gtest/gtest.h>

using namespace gui;

namespace {

qsizetype longestWord(const QString& text) {
    qsizetype longest = 0, word = 0;
    for (const QChar c : text) {
        word = (c == u' ' || c == u'\n') ? 0 : word + 1;
        longest = std::max(longest, word);
    }
    return longest;
}

}  // namespace

TEST(TextLayoutBounds, HtmlBeyondItsLengthIsNotRead) {
    const QString page = QStringLiteral("<p>공지</p>");
    EXPECT_TRUE(HtmlFitsTextLayout(page));
    // Plain words, harmless in themselves, but more than a page may hold.
    QString longPage = page;
    while (longPage.size() <= kMaxHtmlLength) longPage += QStringLiteral(" 펠로린");
    EXPECT_FALSE(HtmlFitsTextLayout(longPage));
    EXPECT_FALSE(HtmlFitsTextLayout(QStringLiteral("<table><tr><td>").repeated(100)));
}

TEST(TextLayoutBounds, PlainTextIsCutAndItsWordsBroken) {
    struct Case {
        const char* name;
        QString text;
    };
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // two UTF-16 units
    const Case cases[] = {
        {"short text", QStringLiteral("펠로린 공지\n두 줄")},
        {"a long text", QStringLiteral("펠로린 ").repeated(kMaxPlainTextLength)},
        {"a long word", QString(3 * kMaxPlainWordLength + 7, u'x')},
        {"a long word of characters outside the BMP", emoji.repeated(kMaxPlainWordLength + 5)},
        {"a text cut inside a pair", QString(u'x') + emoji.repeated(kMaxPlainTextLength)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString fit = TextFitForLayout(c.text);
        EXPECT_LE(fit.size(), kMaxPlainTextLength + kMaxPlainTextLength / kMaxPlainWordLength + 2);
        EXPECT_LE(longestWord(fit), kMaxPlainWordLength + 1);
        EXPECT_EQ(fit.endsWith(QStringLiteral("\n…")), c.text.size() > kMaxPlainTextLength);
        // Nothing lost but what was cut, no character split.
        QString back = fit;
        if (back.endsWith(QStringLiteral("\n…"))) back.chop(2);
        if (c.text.size() <= kMaxPlainWordLength) EXPECT_EQ(back, c.text);
        EXPECT_TRUE(c.text.startsWith(QString(back).remove(u'\n').left(1000)) ||
                    c.text.contains(u'\n'));
        for (qsizetype i = 0; i + 1 < fit.size(); ++i)
            if (fit[i].isHighSurrogate()) EXPECT_TRUE(fit[i + 1].isLowSurrogate()) << i;
    }
}

TEST(TextLayoutBounds, TheStartOfALongerTextEndsInItsCutLine) {
    const QString note = QStringLiteral("… 나머지는 보이지 않습니다.");
    EXPECT_EQ(TextFitForLayout(u"앞부분", true, note), QStringLiteral("앞부분\n") + note);
    EXPECT_EQ(TextFitForLayout(u"앞부분", false, note), QStringLiteral("앞부분"));
    const QString cut =
        TextFitForLayout(QStringLiteral("긴 글 ").repeated(kMaxPlainTextLength), false, note);
    EXPECT_EQ(cut.size(), kMaxPlainTextLength + 1 + note.size());
    EXPECT_TRUE(cut.endsWith(u'\n' + note));
}
