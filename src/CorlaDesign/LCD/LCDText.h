#pragma once

#include "CorlaCore/GlucoseUnit.h"
#include "CorlaCore/NumberSymbols.h"

#include <QChar>
#include <QLocale>
#include <QString>

namespace corla::LCDText {

/// The decimal mark an LCD draws for a locale: a comma where the locale's separator is a
/// comma (including the Arabic decimal separator), else a full stop. Segment cells have
/// only these two marks.
QChar decimalSeparator(const QLocale& locale);

/// Number symbols for texts shown in segment cells: ASCII digits, an ASCII minus, the
/// decimal mark above. A locale with other digits (Arabic, Persian, Bengali, Marathi …)
/// would otherwise give characters the cells cannot show.
NumberSymbols numberSymbols(const QLocale& locale);

/// A value in the unit as segment cells show it: "LO" below 40 mg/dL, "HI" above 400 mg/dL
/// (both limits themselves are numbers), otherwise the number with the LCD's symbols.
QString value(double mgdL, GlucoseUnit unit, const QLocale& locale);

} // namespace corla::LCDText
