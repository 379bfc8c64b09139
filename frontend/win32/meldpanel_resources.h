// Resource IDs of meldpanel.exe, shared by meldpanel.rc and the code.
#pragma once

#define kMeldpanelIcon 1
