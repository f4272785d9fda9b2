/*
 * Keeps a hand-set appearance and signals listeners when a different one replaces it.
 */
#include "Platform/Appearance.h"

namespace Platform {

AppearanceSource::~AppearanceSource() = default;

ManualAppearanceSource::ManualAppearanceSource(AppearanceSettings settings, QObject* parent)
    : AppearanceSource(parent), settings_(settings)
{
}

void ManualAppearanceSource::set(AppearanceSettings settings)
{
    if (settings == settings_) {
        return;
    }
    // Stored before emitting, so directly connected slots that call current() get the new value.
    settings_ = settings;
    emit changed(settings_);
}

} // namespace Platform
