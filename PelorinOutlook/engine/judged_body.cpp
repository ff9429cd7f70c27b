/*
 * Cuts an item's body texts to the judged size. A MailItem is asked for only the start of its
 * text, so the full body is never read. Any other item's full text is read and then cut with left
 * to kJudgedBodyBytes UTF-16 units.
 */
#include "PelorinOutlook/engine/judged_body.h"

#include "mailclient/model/mail_item.h"

namespace engine {

QString JudgedBody(mailclient::model::Item& item) {
    if (auto* mail = dynamic_cast<mailclient::model::MailItem*>(&item))
        return mail->BodyStart(kJudgedBodyBytes);
    return item.Body().left(qsizetype(kJudgedBodyBytes));
}

QString JudgedHtmlBody(mailclient::model::Item& item) {
    if (auto* mail = dynamic_cast<mailclient::model::MailItem*>(&item))
        return mail->HTMLBodyStart(kJudgedBodyBytes);
    return item.HTMLBody().left(qsizetype(kJudgedBodyBytes));
}

bool HtmlBodyBeyondJudgedSize(mailclient::model::Item& item) {
    return HtmlBodyLargerThan(item, kJudgedBodyBytes);
}

bool HtmlBodyLargerThan(mailclient::model::Item& item, std::size_t bytes) {
    if (auto* mail = dynamic_cast<mailclient::model::MailItem*>(&item))
        return mail->HTMLBodyLargerThan(bytes);
    return false;  // other items hold their texts in memory already
}

}  // namespace engine
