#pragma once
// The ID3v2.3 tag that starts an MP3 export: the title in UTF-16, which
// every reader of MP3 tags shows whole. (The encoder's own tags are ID3v1,
// Latin-1 only, where a UTF-8 title reads back as mojibake.)
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The tag's bytes for `title` (UTF-8; an invalid byte becomes U+FFFD);
// none for an empty title.
std::vector<uint8_t> Id3Tag(std::string_view title);

// UTF-8 to UTF-16 code units.
std::u16string Utf16(std::string_view utf8);
