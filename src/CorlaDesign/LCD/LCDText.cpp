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
    NumberSymbols symbols;
    symbols.decimalSeparator = decimalSeparator(locale) == u',' ? "," : ".";
    symbols.groupingSeparator = "";
    symbols.minusSign = "-";
    symbols.zeroDigit = U'0';
    return symbols;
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
