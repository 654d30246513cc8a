// Base64 (the standard alphabet, with '=' padding and no line breaks): the replays the save
// keeps and the score board takes, and the pictures the share post uploads.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace gp {

std::string toBase64(std::string_view bytes);
// The bytes of `text`, or nothing when it is not base64 as toBase64 writes it: its length a
// multiple of 4, only the alphabet's characters, and '=' only as the last one or two. The
// unused low bits of the last character before the padding are not checked.
std::optional<std::string> fromBase64(std::string_view text);

}  // namespace gp
