#pragma once
// Makes the class library's own controls and the timer known to the
// component layer's registry, by which stored descriptions create them.
// Safe to call more than once.
void RegisterStandardClasses();
