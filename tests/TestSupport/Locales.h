#pragma once

#include <QLocale>
#include <QTimeZone>

namespace TestSupport {

/// The locales and the time zone most tests word their texts in.
inline const QLocale english(QLocale::English, QLocale::UnitedStates);
inline const QLocale german(QLocale::German, QLocale::Germany);
inline const QTimeZone utc = QTimeZone::utc();

} // namespace TestSupport
