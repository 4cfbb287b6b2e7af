// SavedRecord: reading the player's saved numbers soundly. A value that the game never writes
// (a negative balance, a level below 1 or past the last, a skin that does not exist) comes
// from a damaged or edited store: it is read as the nearest sound value, with one warning
// naming the key, so that the rest of the record still loads.
#pragma once

#include <string_view>

namespace SavedRecord {

/// The int under `key`, kept within [lo, hi]: `absent` when the key is missing (no warning),
/// the nearest bound (with a warning) when it holds a number outside the range.
int ReadClamped(std::string_view key, int lo, int hi, int absent);

/// A choice among `count` items numbered 0 to count - 1 (a skin, a ball): a stored number that
/// names no item reads as 0, the free one, with a warning.
int ReadChoice(std::string_view key, int count);

}  // namespace SavedRecord
