// Resource IDs of meldpanel.exe used by the code. The build gives each
// program its icon as icon 1 (navmeld_windows_resources,
// cmake/windows_resources.cmake).
#pragma once

#define kMeldpanelIcon 1
