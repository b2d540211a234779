#pragma once
// tonegen(1), written from the tool's command and option tables, the same
// tables its usage text is printed from.
#include <string>
#include <string_view>

std::string TonegenPage(std::string_view version, std::string_view date);
