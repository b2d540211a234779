#pragma once
// orvanta(1), its options written from the table the program prints its
// --help from (app/CommandLine.h).
#include <string>
#include <string_view>

std::string OrvantaPage(std::string_view version, std::string_view date);
