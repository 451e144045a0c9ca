#pragma once

// "OPTIONS"/"Autosave Minutes" in the settings file: how often a modified letter is copied
// for recovery; 0 turns it off.
constexpr int DefaultAutosaveMinutes = 2;
constexpr int MaxAutosaveMinutes = 120;

int LoadAutosaveMinutes();
void SaveAutosaveMinutes(int minutes);
