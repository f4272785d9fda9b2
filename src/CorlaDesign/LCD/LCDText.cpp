#include "CorlaDesign/LCD/LCDText.h"

#include "CorlaDesign/Foundation/GlucoseText.h"

namespace corla::LCDText {

QChar decimalSeparator(const QLocale& locale)
{
    const QString separator = locale.decimalPoint();
    // Comma, Arabic decimal separator, Arabic comma, full-width and small commas.
    static const QString commas = QStringLiteral(",\u066B\u060C\uFF0C\uFE50");
    return separator.size() == 1 && commas.contains(separator.front()) ? QChar(u',') : QChar(u'.');
}

NumberSymbols numberSymbols(const QLocale& locale)
{
    // Built whole: g++ 12 at -O3 takes a literal assigned over a member's default for an
    // overlapping copy (-Wrestrict), which stops the release build.
    return NumberSymbols{
        .decimalSeparator = decimalSeparator(locale) == u',' ? "," : ".",
        .groupingSeparator = "",
        .minusSign = "-",
        .zeroDigit = U'0',
    };
}

QString value(double mgdL, GlucoseUnit unit, const QLocale& locale)
{
    if (mgdL < GlucoseText::sensorFloor) {
        return QStringLiteral("LO");
    }
    if (mgdL > GlucoseText::sensorCeiling) {
        return QStringLiteral("HI");
    }
    return QString::fromStdString(format(unit, mgdL, numberSymbols(locale)));
}

} // namespace corla::LCDText
