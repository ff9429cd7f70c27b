// What may reach Qt's text views from outside (a server's notice page, a
// mail's body): HTML only when Qt lays it out quickly, and plain text cut to
// a size and word length that Qt lays out quickly. A page beyond these
// bounds is shown as its text instead, so that no page can stop the program
// or take its stack.
#pragma once

#include <QString>
#include <QStringView>

namespace gui {

// Longer pages are not read at all (the notice's HTTP getter stops at 1 MiB).
inline constexpr qsizetype kMaxHtmlLength = 1 << 20;
// Plain text beyond this is cut; a word beyond this is broken into lines.
inline constexpr qsizetype kMaxPlainTextLength = 256 * 1024;
inline constexpr qsizetype kMaxPlainWordLength = 2000;

// True when the page is short enough and Qt's layout of it within
// kHtmlLayoutLimits (html_layout_cost.h).
bool HtmlFitsTextLayout(QStringView html);

// The text as setPlainText may take it: at most kMaxPlainTextLength
// characters, no word longer than kMaxPlainWordLength. A text cut here, or
// one that `startOfLonger` says is the start of a longer text already, ends
// in the line `cutLine`.
QString TextFitForLayout(QStringView text, bool startOfLonger = false, QStringView cutLine = u"…");

}  // namespace gui
