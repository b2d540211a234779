#pragma once
// The programme the window plays, and the tonegen tool with it: twenty steps,
// each with the main window's status text, the whole hertz the generator
// plays, and the progress dialog's text, which keeps the nominal decimal
// ("2479,5 Hz." while 2479 Hz sounds). Plain data: nothing here needs Qt.
#include <cstdint>

struct BuiltinStep {
  const char* status;
  int16_t frequency;
  const char* dialog;
};

inline constexpr BuiltinStep kBuiltinSteps[] = {
    {"Generált frekvencia: 9918HZ", 9918, "9918 Hz."},
    {"Generált frekvencia: 9740HZ", 9740, "9740 Hz."},
    {"Generált frekvencia: 4959HZ", 4959, "4959 Hz."},
    {"Generált frekvencia: 4870HZ", 4870, "4870 Hz."},
    {"Generált frekvencia: 2479,5HZ", 2479, "2479,5 Hz."},
    {"Generált frekvencia: 2435HZ", 2435, "2435 Hz."},
    {"Generált frekvencia: 1394,7HZ", 1394, "1394,7 Hz."},
    {"Generált frekvencia: 1369,6HZ", 1369, "1369,6 Hz."},
    {"Generált frekvencia: 1239,7HZ", 1239, "1239,7 Hz."},
    {"Generált frekvencia: 1217,5HZ", 1217, "1217,5 Hz."},
    {"Generált frekvencia: 774,8HZ", 774, "774,8 Hz."},
    {"Generált frekvencia: 760,9HZ", 760, "760,9 Hz."},
    {"Generált frekvencia: 619,9HZ", 619, "619,9 Hz."},
    {"Generált frekvencia: 608,7HZ", 608, "608,7 Hz."},
    {"Generált frekvencia: 464,9HZ", 464, "464,9 Hz."},
    {"Generált frekvencia: 456,5HZ", 456, "456,5 Hz."},
    {"Generált frekvencia: 309,9HZ", 309, "309,9 Hz."},
    {"Generált frekvencia: 304,4HZ", 304, "304,4 Hz."},
    {"Generált frekvencia: 155HZ", 155, "155 Hz."},
    {"Generált frekvencia: 152,2HZ", 152, "152,2 Hz."},
};
