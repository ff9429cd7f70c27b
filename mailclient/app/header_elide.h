// Header texts (subject, sender, attachment names) as the windows show them:
// on one line and cut short, so a mail with a huge subject can't freeze the
// layout or push its body out of view.
#pragma once

#include <QString>

namespace mailclient::app {

inline constexpr int kShownHeaderLength = 300;

// Line breaks and tabs become spaces; a text longer than `maxLength`
// characters is cut there (never inside a surrogate pair) and ends in "…".
QString elidedHeaderText(const QString& text, int maxLength = kShownHeaderLength);

}  // namespace mailclient::app
