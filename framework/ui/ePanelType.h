// ePanelType: how a panel is opened: as the one current window, or as a popup above it.
#pragma once

enum class ePanelType { Window = 0, Popup = 1, None = 2 };
