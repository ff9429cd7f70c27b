// The processing options applied to spam mail, and the undo of hiding images.
#include <QFile>
#include <exception>
#include <functional>

#include "PelorinOutlook/engine/check_result.h"
#include "PelorinOutlook/engine/judged_body.h"
#include "PelorinOutlook/engine/mail_marks.h"
#include "PelorinOutlook/engine/settings.h"
#include "mailclient/model/attachments.h"
#include "mailclient/model/item.h"
#include "mailclient/model/user_properties.h"
#include "platform/vb/skip_errors.h"
#include "platform/vb/vb.h"

namespace engine {
namespace {

using ItemPtr = std::shared_ptr<mailclient::model::Item>;

void deleteAllAttachments(const ItemPtr& item) {
    auto attachments = item->Attachments();
    for (int n = attachments->Count(); n >= 1; --n) attachments->Item(n)->Delete();
}

}  // namespace

void HideHtmlImages(const ItemPtr& item, bool hide) {
    QString html = item->HTMLBody();
    if (hide) {
        html.replace(QStringLiteral(".jpg"), QStringLiteral("..jpg"));
        html.replace(QStringLiteral(".gif"), QStringLiteral("..gif"));
    } else {
        html.replace(QStringLiteral("..jpg"), QStringLiteral(".jpg"));
        html.replace(QStringLiteral("..gif"), QStringLiteral(".gif"));
    }
    item->setHTMLBody(html);
}

void KeepOriginalAsAttachment(const ItemPtr& item, bool keepText) {
    try {
        item->SaveAs(SpamMailPath, mailclient::model::olMSG);
        deleteAllAttachments(item);
        auto attachment = item->Attachments()->Add(SpamMailPath, mailclient::model::olByValue);
        attachment->setDisplayName(QStringLiteral("스팸메일원본(주의하세요)"));
        if (keepText) {
            // Setting the plain text drops the HTML part. Of a huge text the
            // start the rules read is kept; the attached original has it all.
            item->setBody(JudgedBody(*item) + u' ');
        } else {
            item->setBody(QString());
            item->setHTMLBody(QString());
        }
        item->Save();
        QFile::remove(SpamMailPath);
    } catch (const std::exception& e) {
        vb::recordError(e);
    }
}

void ApplyProcessOption(const ItemPtr& item, bool apply, int16_t option, const QString& reason) {
    if (!item) return;
    try {
        if (apply && option == ProcessDeleteAttachments && item->Attachments()->Count() <= 0)
            return;
        // Hiding images rewrites the HTML whole: one beyond what the body
        // rules read is left as it is, so a huge mail is never held.
        if (apply && option == ProcessHideHtmlImages &&
            (JudgedHtmlBody(*item).isEmpty() || HtmlBodyBeyondJudgedSize(*item)))
            return;
    } catch (const std::exception& e) {
        // What cannot be read is not processed.
        vb::recordError(e);
        return;
    }

    int32_t current = 0;
    vb::SkipErrors([&] { current = ReadChangeMark(item); });
    if (apply ? current != 0 : current == 0) return;  // a mail is processed once
    const int32_t acting = apply ? option : current - 1;
    // Only hidden images can be given back; undoing a deletion would
    // overwrite what is left of the mail (the note with its former subject).
    if (!apply && acting != ProcessHideHtmlImages) return;
    // Giving them back rewrites the HTML whole: one larger than hiding makes
    // of an HTML the rules read was not hidden here and is left as it is.
    // Hiding writes it in UTF-8 (three bytes at most for a byte of its
    // charset) with a dot more for each ".jpg" and ".gif" (less than that).
    bool tooLarge = false;
    if (!apply && IsOutlook2000 == vb::False)
        vb::SkipErrors([&] { tooLarge = HtmlBodyLargerThan(*item, 3 * kJudgedBodyBytes); });
    if (tooLarge) return;

    switch (acting) {
        case ProcessHideHtmlImages:
            vb::SkipErrors([&] {
                if (apply && IsOutlook2000 != vb::False)
                    KeepOriginalAsAttachment(item, true);
                else if (apply)
                    HideHtmlImages(item, true);
                else if (IsOutlook2000 == vb::False)
                    HideHtmlImages(item, false);
            });
            break;
        case ProcessDeleteAttachments:
            vb::SkipErrors([&] { deleteAllAttachments(item); });
            break;
        case ProcessDeleteContent: {
            QString note;
            vb::SkipErrors([&] {
                note = QStringLiteral("원래제목 : ") + item->Subject() + vb::vbCrLf +
                       QStringLiteral("삭제이유 : ") + reason;
            });
            vb::SkipErrors([&] { item->setBody(QString()); });
            vb::SkipErrors([&] { item->setHTMLBody(QString()); });
            vb::SkipErrors([&] {
                item->setSubject(
                    QStringLiteral("스팸메일 삭제 처리 옵션에 의해서 삭제되었습니다."));
            });
            vb::SkipErrors([&] { deleteAllAttachments(item); });
            vb::SkipErrors([&] { item->setBody(note); });
            break;
        }
        default:
            break;
    }

    vb::SkipErrors([&] {
        SetUserProperty(item, QString::fromLatin1(kChangeProperty), mailclient::model::olNumber,
                        apply ? acting + 1 : 0);
    });
}

}  // namespace engine
