// Where the product's web server is: its address is a setting, so a test or
// a site of its own can point the add-in and the update programs elsewhere.
// The update-info text, the notice page and the update file list are paths
// on it.
#pragma once

#include <QString>
#include <cstdint>

namespace product_server {

// Used while the setting is empty. Updates are fetched over https only.
inline const QString kDefaultAddress = QStringLiteral("https://www.pelorin.example");
// HKCU "Software\Pelorin20\Outlook" value holding the address.
inline constexpr const char* kAddressValue = "Server_Address";

inline const QString kUpdateInfoPath = QStringLiteral("/pelorin/pelorin20/outlook/UpdateInfo.jsp");
inline const QString kNoticePath = QStringLiteral("/pelorin/pelorin20/outlook/notice.html");
inline const QString kUpdateListBasePath = QStringLiteral("/pelorin/pelorin20/outlook/update/");
// The outside spam-report service's page.
inline const QString kSpamReportUrl =
    QStringLiteral("https://report.pelorin.example/guest/report/speam_report.jsp");

// The update-info text is a few short lines: a larger one is not one, and
// a fetch of it ends after this many seconds whatever the server does.
inline constexpr qint64 kUpdateInfoSizeLimit = 64 * 1024;
inline constexpr int32_t kUpdateInfoDeadline = 20;

// Shown, and nothing fetched, when the address is not https: anyone on the
// way could change what a plain http server says.
inline const QString kNotSecureMessage =
    QStringLiteral("보안 연결(https)이 아닌 주소에서는 업데이트 파일을 받지 않습니다.");

// The stored address without spaces and trailing "/", or the default.
QString Address();
// Address() followed by the path.
QString Url(const QString& path);
// True when the address is https: nothing is fetched from it otherwise.
bool IsSecure();

}  // namespace product_server
