// A message's header block as bytes, for writing a changed message back:
// where the block ends, whether what GMime writes keeps its fields, and the
// block with a new Subject field spliced into its own bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mailclient::store {

// Where a message's header block ends: `end` where the empty line that ends
// it begins, `body` where the body begins after that line. A message without
// an empty line is all header: both are then its size.
struct HeaderBounds {
    std::size_t end = 0;
    std::size_t body = 0;
    bool ended = false;
};
HeaderBounds headerBoundsOf(std::string_view bytes);

// The block without a leading mbox "From " line (one beginning "From " that
// is no field of a printable name), which GMime drops on reading, as
// delivery does.
std::string_view withoutMboxLine(std::string_view block);

// True when every line of a header block (CR LF separated, as
// MimeMessage::headerBlock gives it) but a leading mbox "From " line is a
// field with a name or the fold of one: no line GMime would drop.
bool holdsOnlyFields(std::string_view block);

// Which fields a rewrite replaces: the others must be written back as they were.
enum class ReplacedFields { None, Subject, Mime, SubjectAndMime };

// True when `written`, the header block GMime writes for the message whose
// header lines were `original` (CR LF separated, as MimeMessage::headerBlock
// gives them), is well formed (each line a field with a name or its fold, no
// empty line, every line ended, no CR before a line end) and holds every field of `original` as it
// was but the `replaced` ones (Subject; Content-* and MIME-Version), one Subject among them when
// the subject was replaced; and when `original` has no line GMime drops on reading it (a line that
// is not a field), but for a leading mbox "From " line, which delivery drops too.
bool keepsHeaderFields(std::string_view original, std::string_view written,
                       ReplacedFields replaced);

// The header of a message, `header` (its bytes up to where the body begins:
// the header block and the empty line that ends it, or all of them when none
// does), with its Subject fields replaced by `subjectField` (a whole field,
// "Subject: ...\n", LF line ends) in the place of the first one, or before
// the first line that begins a field when it has none; with an empty
// `subjectField` the header as it was. Every other byte stays; the new field takes the block's line
// ends (CR LF when its first line ends so). A header that never ended gets its last line ended and
// the empty line that ends it.
std::string headerWithSubject(std::string_view header, std::string_view subjectField);

}  // namespace mailclient::store
