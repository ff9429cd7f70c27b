/*
 * Builds the product server's notice and update-info addresses, fetches the update-info text into
 * the shared ServerNoticeKey, LatestAddinVersion and ServerInfoFetched values, and acts on them.
 * CheckNewNotice does nothing until a fetch has succeeded; CheckForUpdate fetches again itself,
 * while CheckUpdateReminder uses whatever version the last fetch left. When a notice is shown or
 * recorded, its key goes both to engine::LastNoticeKey and to the "Notice" value under the
 * settings key, so that the next start compares against it. The notice window and the manual check
 * refuse to run on an insecure server and show a message instead.
 */
#include "PelorinOutlook/host/server_info.h"

#include "PelorinCommon/product_server.h"
#include "PelorinCommon/update_info_fetch.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/utility.h"
#include "PelorinOutlook/forms/notice_form.h"
#include "PelorinOutlook/forms/update_info_form.h"
#include "platform/core/codepage.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/vb/vb.h"

namespace host {

namespace {

// Keeps the in-memory key and the registry copy in step; the text is converted from UTF-8 to code
// page 949 before it is written, and the write's result is not checked.
void storeNoticeKey(const QString& key) {
    engine::LastNoticeKey = key;
    platform::registry::writeString(platform::HKEY_CURRENT_USER, engine::kSettingsKey, "Notice",
                                    platform::codepage::utf8ToCp949(key.toStdString()));
}

// An empty configured path counts as unset, so the built-in server path is used.
QString pathOr(const QString& path, const QString& fallback) {
    return path.isEmpty() ? fallback : path;
}

}  // namespace

QString NoticePageUrl() {
    return product_server::Url(pathOr(engine::NoticeUrlPath, product_server::kNoticePath));
}

QString UpdateInfoUrl() {
    return product_server::Url(pathOr(engine::UpdateInfoUrlPath, product_server::kUpdateInfoPath));
}

bool FetchServerInfo() {
    // Any exception from the fetch is recorded and treated like an answer that did not match, so
    // the three shared values keep their old contents.
    try {
        const auto info = FetchUpdateInfo(UpdateInfoUrl());
        if (!info) return false;
        LatestAddinVersion = info->LatestVersion;
        ServerNoticeKey = info->NoticeKey;
        ServerInfoFetched = true;
        return true;
    } catch (const std::exception& e) {
        vb::recordError(e);
        return false;
    }
}

void CheckNewNotice() {
    // Without a text from the server an empty key would equal an empty
    // stored key and the window would open, empty, at every start.
    if (!ServerInfoFetched) return;
    // Binary comparison orders the keys by character code. For example, server key "B" against
    // stored "A" gives c > 0 and shows the notice, while two equal keys show it again only when
    // the notice pop-up option is on.
    const int c = vb::StrComp(ServerNoticeKey, engine::LastNoticeKey, vb::Compare::Binary);
    if (c > 0 || (c == 0 && engine::Option_Notice_Popup != vb::False)) {
        ShowServerNotice();
        // ShowServerNotice already stores the key when it opens the window; this call also records
        // the key when the server was not secure and no window opened.
        storeNoticeKey(ServerNoticeKey);
    }
}

bool CheckUpdateReminder() {
    // Counts whole days since the last recorded check. Fewer than the configured term ends here,
    // before the version is looked at.
    if (vb::DateDiff(QStringLiteral("d"), engine::Option_Update_Check, vb::Now()) <
        engine::Option_Update_Term)
        return false;
    if (engine::Option_Update_Popup != vb::False &&
        IsNewerVersion(LatestAddinVersion, engine::InstalledUpdateVersion)) {
        UpdateInfoForm::ShowOffer();
        return true;
    }
    return false;
}

void ShowServerNotice() {
    if (!product_server::IsSecure()) {
        engine::ShowInfoMessage(product_server::kNotSecureMessage);
        return;
    }
    storeNoticeKey(ServerNoticeKey);
    NoticeForm::instance().ShowNotice(NoticePageUrl());
}

void CheckForUpdate() {
    if (!product_server::IsSecure()) {
        engine::ShowInfoMessage(product_server::kNotSecureMessage);
        return;
    }
    // Without an answer nothing is known about updates: saying that there
    // is none would hide that the check failed.
    if (!FetchServerInfo()) {
        engine::ShowInfoMessage(QStringLiteral("업데이트 정보를 가져오지 못했습니다.") +
                                vb::vbCrLf +
                                QStringLiteral("인터넷 연결을 확인한 뒤 다시 시도해 주십시오."));
        return;
    }
    if (!IsNewerVersion(LatestAddinVersion, engine::InstalledUpdateVersion)) {
        engine::ShowInfoMessage(QStringLiteral("업데이트할 사항이 없습니다."));
        return;
    }
    UpdateInfoForm::ShowOffer();
}

void OpenSpamReportPage() {
    engine::OpenUrl(product_server::kSpamReportUrl);
}

bool StartUpdater() {
    return engine::StartProgram(
        QString::fromStdString((platform::paths::appDir() / "PelorinUpdater").string()));
}

}  // namespace host
