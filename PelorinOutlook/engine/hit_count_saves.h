// The user lists' hit counters are written while the add-in runs, not only at
// quit, so that a client killed or crashed loses at most the last few counts:
// after every kHitCountSaveBatch counted verdicts, and at the latest
// kHitCountSaveDelayMs after the first count not yet written. The writes run
// on a background thread, so a kill may also lose the batch being written.
#pragma once

namespace engine {

inline constexpr int kHitCountSaveBatch = 50;
inline constexpr int kHitCountSaveDelayMs = 30000;

// A verdict's hit was counted on a list entry.
void NoteHitCounted();
// Starts writing the address list and the rule list when counts are unwritten.
void SaveHitCounts();
// Stops the pending write and waits for one in progress (shut-down writes the
// lists itself).
void EndHitCountSaves();

}  // namespace engine
