#pragma once
// Makes TToneGen known to the form reader, so that a stored description can
// hold a tone generator (Form1's ToneGen1). Safe to call more than once.
void RegisterToneGenClass();
