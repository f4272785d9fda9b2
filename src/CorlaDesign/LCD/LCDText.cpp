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
    // The English symbols without grouping. Built from characters, not assigned from short
    // literals: g++ 12 at -O3 reports a false overlap in that assignment (-Wrestrict).
    NumberSymbols symbols;
    if (decimalSeparator(locale) == u',') {
        symbols.decimalSeparator = std::string(1, ',');
    }
    symbols.groupingSeparator.clear();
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
