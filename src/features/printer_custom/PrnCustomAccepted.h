#pragma once

#include <QString>

// The values a printer customization key's table names, for a value typed by hand. The key
// reader (ApplyKey) follows the customization file's rule and takes every value, turning one
// its table does not name into the group's first choice ("anything else -> 0"); a value typed
// on meridosa-cli's command line is checked here first, so that a mistyped word is reported
// instead of sent.
namespace pc {

// The group of a key ("PC" + key word or the settings key, upper case) as the key reader finds
// it; -1 for any other key.
[[nodiscard]] int GroupOfKey(const QString& key);

// Whether the table of group `n` names `value` (outer blanks removed, upper case): one of its
// words, the save value a list entry of the group carries, or a number or form it takes.
[[nodiscard]] bool NamesValue(int n, const QString& value);

// The values group `n` takes, for a message ("0 to 9, PC437, KATAKANA, ...").
[[nodiscard]] QString AcceptedValues(int n);

}  // namespace pc
