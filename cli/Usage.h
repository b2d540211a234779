#pragma once
// What every command says on bad usage, and the usage text.
#include <cstdio>
#include <span>
#include <string>

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// "tonegen: MESSAGE (see tonegen --help)" on stderr; returns kExitUsage.
int UsageError(const std::string& message);

// The whole usage text: every command and its options.
void PrintUsage(std::FILE* out);

// Prints the usage text when args hold -h or --help.
bool AsksForHelp(std::span<char* const> args);
