// The node of a path list or way list: a chain of these holds the list.
#pragma once

#include <cstdint>

// Four link entries (a target index, or -1 for empty) and the next node.
// Entries are filled in order and never removed, so only the last node of a
// chain can have empty entries, and only at its end.
struct LinkNode {
  int16_t entries[4];
  LinkNode* next;
};
