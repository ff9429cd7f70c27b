// The user lists' hit counters are written while the add-in runs, not only at
// quit, so that a client killed or crashed loses at most the last few counts:
// after every kHitCountSaveBatch counted verdicts, and at the latest
// kHitCountSaveDelayMs after the first count not yet written.
#pragma once

namespace engine {

inline constexpr int kHitCountSaveBatch = 50;
inline constexpr int kHitCountSaveDelayMs = 30000;

// A verdict's hit was counted on a list entry.
void NoteHitCounted();
// Writes the address list and the rule list now when counts are unwritten.
void SaveHitCounts();
// Stops the pending write (shut-down writes the lists itself).
void EndHitCountSaves();

}  // namespace engine
