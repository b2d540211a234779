#pragma once
// The generators' output: written whole or not at all, so that a failed
// build step leaves no half page behind for the next build to take as done.
#include <string>

// Writes text to path through a temporary file beside it; says why on
// stderr and returns false when it cannot.
bool WriteFile(const std::string& path, const std::string& text);
