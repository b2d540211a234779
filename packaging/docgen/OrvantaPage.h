#pragma once
// orvanta(1). Its options section is written from the rows given, the same
// rows the program prints its --help from; none, no section.
#include <span>
#include <string>
#include <string_view>

#include "packaging/docgen/Roff.h"

std::string OrvantaPage(std::string_view version, std::string_view date, std::span<const roff::OptionRow> options);
