/*
 * Fetches the update-info text at an https address, with body size and time capped by the product
 * server limits, and parses it; any other scheme returns no value before a request is made.
 */
#include "PelorinCommon/update_info_fetch.h"

#include <QUrl>

#include "PelorinCommon/pelorin_http.h"
#include "PelorinCommon/product_server.h"

std::optional<UpdateInfo> FetchUpdateInfo(const QString& url) {
    if (QUrl(url.trimmed()).scheme() != QLatin1String("https")) return std::nullopt;
    PelorinHttp http;
    http.Transfer().MaxBodySize = product_server::kUpdateInfoSizeLimit;
    http.Transfer().Deadline = product_server::kUpdateInfoDeadline;
    return ParseUpdateInfoText(http.ExecuteUrl(url));
}
