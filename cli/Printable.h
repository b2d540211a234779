#pragma once
// Texts from the command line or a file, made fit for a one-line message.
#include <string>
#include <string_view>

// Control bytes as \xNN, long texts cut.
std::string Printable(std::string_view text);
