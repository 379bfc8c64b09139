// What stands at a path, links followed: what the launcher reports of a
// name and the folder's reading finds there.
#pragma once

enum class PathKind { Missing, Folder, PlainFile, Other };
