// The body texts that the body rules read. A mail's body is judged on at
// most its first kJudgedBodyBytes decoded bytes, as other filters cut large
// mails: judging a mail of hundreds of megabytes then costs the time and
// memory of a few megabytes of body, and a rule word near the start still
// hits.
#pragma once

#include <QString>
#include <cstddef>

namespace mailclient::model {
class Item;
}

namespace engine {

inline constexpr std::size_t kJudgedBodyBytes = 4 * 1024 * 1024;

// The item's Body and HTMLBody, made from at most kJudgedBodyBytes of each.
QString JudgedBody(mailclient::model::Item& item);
QString JudgedHtmlBody(mailclient::model::Item& item);
// True when the item's HTML has more than kJudgedBodyBytes decoded bytes:
// more than a processing option reads and rewrites whole.
bool HtmlBodyBeyondJudgedSize(mailclient::model::Item& item);
// True when the item's HTML has more than `bytes` decoded bytes (counted no
// further than that).
bool HtmlBodyLargerThan(mailclient::model::Item& item, std::size_t bytes);

}  // namespace engine
