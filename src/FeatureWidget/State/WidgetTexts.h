#pragma once

#include "CorlaCore/GlucoseUnit.h"
#include "CorlaCore/NumberSymbols.h"
#include "CorlaCore/TrendArrow.h"
#include "CorlaEngine/Store/ConnectionPhase.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

// Texts that word parts of a widget state. Pure functions of their arguments.
namespace FeatureWidget {

/// One or two words for a connection notice: "Offline", "Reconnecting", "Paused",
/// "Sign in again", "Accept terms", "Not shared", "Check Settings", "Connecting".
QString shortTitle(const CorlaEngine::ConnectionNotice& notice);
/// The notice as a sentence fragment ("Connecting to LibreLinkUp", the error's headline,
/// "LibreLinkUp paused sign-ins until 9:41 AM").
QString spokenText(const CorlaEngine::ConnectionNotice& notice, const QLocale& locale,
                   const QTimeZone& timeZone = QTimeZone::systemTimeZone());
/// The rate of change an arrow stands for, its numbers in `locale` ("1–2 mg/dL/min down",
/// "Less than 0,06 mmol/L/min"); none for `unknown`.
std::optional<QString> rateDescription(corla::TrendArrow trend, corla::GlucoseUnit unit, const QLocale& locale);
/// The same with the numbers in `symbols` (the LCD writes ASCII digits in every locale).
std::optional<QString> rateDescription(corla::TrendArrow trend, corla::GlucoseUnit unit,
                                       const corla::NumberSymbols& symbols);
/// The LCD skin's legend case: the first character lower-cased, unless the first word holds
/// a capital or a digit after its first character ("LibreLinkUp …", "A1c" stay as they are).
QString legendCased(const QString& text);

} // namespace FeatureWidget
