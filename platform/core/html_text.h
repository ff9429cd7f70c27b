// The text of an HTML document, for where its markup is not shown: tags
// dropped (with what script, style and head hold), line breaks kept at <br>
// and at the ends of paragraphs, divisions, rows and headings, the common
// entities decoded, runs of white space made one. UTF-8 in and out.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string htmlToText(std::string_view html);

}  // namespace platform
