// Where the product's web server is: its address is a setting, so a test or
// a site of its own can point the add-in and the update programs elsewhere.
// The update-info text, the notice page and the update file list are paths
// on it.
#pragma once

#include <QString>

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

// The stored address without spaces and trailing "/", or the default.
QString Address();
// Address() followed by the path.
QString Url(const QString& path);

}  // namespace product_server
