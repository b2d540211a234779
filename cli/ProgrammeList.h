#pragma once
// tonegen programme --list: the steps a run would play, what each shows and
// what actually sounds, their lengths and the whole length, as text.
#include <string>

#include "programme/ProgrammePlan.h"

std::string ListText(const Plan& plan);
