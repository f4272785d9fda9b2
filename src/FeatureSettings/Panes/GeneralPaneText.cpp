/*
 * Turns the General pane's state into display strings: the automatic unit, the target range, the
 * caption of the sample reading and the startup footer. Each function reads only its arguments and
 * keeps nothing, so a caller has to ask again when the patient, unit, locale or login status
 * changes.
 */
#include "FeatureSettings/Panes/GeneralPaneText.h"

#include "CorlaDesign/Foundation/GlucoseText.h"

namespace FeatureSettings::GeneralPaneText {

QString automaticUnitLabel(const std::optional<corla::Patient>& patient)
{
    // The patient is tested first, as the optional must hold one before its accountUnit can be
    // read.
    if (!patient || !patient->accountUnit) {
        return QStringLiteral("Automatic");
    }
    return QStringLiteral("Automatic (%1)").arg(QString::fromUtf8(corla::symbol(*patient->accountUnit)));
}

QString rangeText(const corla::TargetRange& range, corla::GlucoseUnit unit, const QLocale& locale)
{
    // Both bounds share one set of number symbols, so their separators agree.
    const corla::NumberSymbols symbols = corla::numberSymbols(locale);
    return QString::fromStdString(corla::format(unit, range.low, symbols)) + QChar(0x2013)
        + QString::fromStdString(corla::format(unit, range.high, symbols)) + QLatin1Char(' ')
        + QString::fromUtf8(corla::symbol(unit));
}

QString sampleLabel(const CorlaEngine::GlanceReading& reading)
{
    return reading.isExample ? QStringLiteral("Example") : QStringLiteral("Latest reading");
}

QString startupFooter(CorlaEngine::LoginItemStatus status)
{
    // Every status but unavailable gets the general footer.
    if (status == CorlaEngine::LoginItemStatus::unavailable) {
        return QStringLiteral("An autostart entry that starts another copy of Quarnel Brenlowe, or that can’t be "
                              "read, is in the way. Remove it in your desktop’s startup applications settings to "
                              "have this copy open at login.");
    }
    return QStringLiteral("Readings and alerts only arrive while Quarnel Brenlowe is open.");
}

} // namespace FeatureSettings::GeneralPaneText
