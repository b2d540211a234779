#pragma once
// Makes the class library's own controls and the timer known to the reader.
// Safe to call more than once.
void RegisterStandardClasses();
