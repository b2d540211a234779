#include "tonegen/ToneGen.h"
