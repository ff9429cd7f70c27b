// Meeting requests: mail that carries an invitation (a text/calendar part
// with method=REQUEST), which the client shows as its own kind of item.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace mailclient::store {

// True for a message whose top part, or any part of its MIME tree, is
// text/calendar with the method REQUEST. Calendar text quoted in a body
// does not count. False for a file that can't be read.
bool isMeetingRequest(const std::filesystem::path& file);
// The same, handing back the header block it read ("" when it read none).
bool isMeetingRequest(const std::filesystem::path& file, std::string& headerBlock);
bool isMeetingRequestMessage(std::string_view bytes);

}  // namespace mailclient::store
