#pragma once

// The settings window's content and its panes.
#include "FeatureSettings/Window/SettingsView.h"
