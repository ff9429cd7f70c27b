// Fetches the update-info text from the product's web server, as the add-in
// and the update manager read it.
#pragma once

#include <QString>
#include <optional>

#include "PelorinCommon/update_info_text.h"

// The text's values, or nothing: an address that is not https (nothing is
// fetched), no answer within the deadline, a text larger than any real one,
// a text that does not parse.
std::optional<UpdateInfo> FetchUpdateInfo(const QString& url);
