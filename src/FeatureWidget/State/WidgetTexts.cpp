/*
 * Turns connection notices and trend arrows into short English texts, and adjusts the case of a
 * legend. A notice has two wordings, a title of a few words and a longer spoken one. Rates are put
 * together from two thresholds per unit, written digit by digit in the given number symbols; the
 * overload taking a locale only looks up its symbols and hands over.
 */
#include "FeatureWidget/State/WidgetTexts.h"

#include "CorlaCore/CorlaError.h"
#include "CorlaDesign/Foundation/GlucoseText.h"

namespace FeatureWidget {

using corla::CorlaError;
using corla::GlucoseUnit;
using corla::TrendArrow;
using CorlaEngine::ConnectionNotice;

QString shortTitle(const ConnectionNotice& notice)
{
    // Only a network error counts as being offline; with an error of another kind the title says
    // that a new attempt is under way.
    if (const auto* offline = notice.as<ConnectionNotice::Offline>()) {
        return offline->error.kind() == CorlaError::Kind::network ? QStringLiteral("Offline")
                                                                  : QStringLiteral("Reconnecting");
    }
    if (notice.as<ConnectionNotice::RateLimited>()) {
        return QStringLiteral("Paused");
    }
    if (const auto* attention = notice.as<ConnectionNotice::NeedsAttention>()) {
        switch (attention->error.kind()) {
        case CorlaError::Kind::missingCredentials:
        case CorlaError::Kind::invalidCredentials:
            return QStringLiteral("Sign in again");
        case CorlaError::Kind::termsAcceptanceRequired:
            return QStringLiteral("Accept terms");
        case CorlaError::Kind::noConnectedPatients:
            return QStringLiteral("Not shared");
        // Errors without a title of their own point to Settings, so a new error kind still gets a
        // usable text.
        default:
            return QStringLiteral("Check Settings");
        }
    }
    // Reached by a notice that is none of the three kinds above.
    return QStringLiteral("Connecting");
}

QString spokenText(const ConnectionNotice& notice, const QLocale& locale, const QTimeZone& timeZone)
{
    // Tested ahead of the general error text so that the sentence can name the time the pause
    // ends.
    if (const auto* limited = notice.as<ConnectionNotice::RateLimited>()) {
        return QStringLiteral("LibreLinkUp paused sign-ins until ") +
               corla::GlucoseText::time(limited->until, locale, timeZone);
    }
    if (const auto error = notice.error()) {
        return QString::fromStdString(error->errorDescription());
    }
    return QStringLiteral("Connecting to LibreLinkUp");
}

namespace {

// A threshold with as many fraction digits as it needs, in the symbols' digits and decimal
// mark, without grouping.
QString threshold(double value, int decimals, const corla::NumberSymbols& symbols)
{
    const QString decimalMark = QString::fromStdString(symbols.decimalSeparator);
    QString out;
    // `QString::number` writes ASCII digits and a point whatever the locale, which makes this
    // mapping possible: 0.06 with two decimals is "0.06", and a comma as the mark gives "0,06".
    // Everything but the point is taken for a digit, so the value must be finite and not negative.
    for (const QChar c : QString::number(value, 'f', decimals)) {
        if (c == u'.') {
            out += decimalMark;
        } else {
            // The digit's distance from '0' is added to the symbols' own zero, so a zero of U+0660
            // turns 6 into U+0666. Working in UTF-32 lets digits outside the basic plane come out
            // whole.
            const char32_t digit = symbols.zeroDigit + static_cast<char32_t>(c.unicode() - u'0');
            out += QString::fromUcs4(&digit, 1);
        }
    }
    return out;
}

} // namespace

std::optional<QString> rateDescription(TrendArrow trend, GlucoseUnit unit, const QLocale& locale)
{
    return rateDescription(trend, unit, corla::numberSymbols(locale));
}

std::optional<QString> rateDescription(TrendArrow trend, GlucoseUnit unit, const corla::NumberSymbols& symbols)
{
    // Each unit has its own written thresholds and number of decimals; nothing is converted. The
    // same pair serves falling and rising, and the arrow chooses only the wording around it.
    const bool mmol = unit == GlucoseUnit::mmolL;
    const QString low = mmol ? threshold(0.06, 2, symbols) : threshold(1, 0, symbols);
    const QString high = mmol ? threshold(0.1, 1, symbols) : threshold(2, 0, symbols);
    const QString rateUnit = QString::fromUtf8(corla::symbol(unit)) + QStringLiteral("/min");
    switch (trend) {
    case TrendArrow::unknown:
        // No text rather than a placeholder, so callers can drop the line.
        return std::nullopt;
    case TrendArrow::fallingQuickly:
        return QStringLiteral("More than ") + high + u' ' + rateUnit + QStringLiteral(" down");
    case TrendArrow::falling:
        return low + u'\u2013' + high + u' ' + rateUnit + QStringLiteral(" down");
    case TrendArrow::stable:
        return QStringLiteral("Less than ") + low + u' ' + rateUnit;
    case TrendArrow::rising:
        return low + u'\u2013' + high + u' ' + rateUnit + QStringLiteral(" up");
    case TrendArrow::risingQuickly:
        return QStringLiteral("More than ") + high + u' ' + rateUnit + QStringLiteral(" up");
    }
    return std::nullopt;
}

QString legendCased(const QString& text)
{
    // The code below reads the first character, which an empty text does not have.
    if (text.isEmpty()) {
        return text;
    }
    // A name or an abbreviation ("LibreLinkUp", "A1c", "CGM") keeps its case; an ordinary
    // sentence starts in lower case.
    for (qsizetype i = 1; i < text.size() && !text.at(i).isSpace(); ++i) {
        // The scan starts at the second character and ends at the first space, so "No LibreLinkUp"
        // becomes "no LibreLinkUp": the capitals of the second word do not count.
        if (text.at(i).isUpper() || text.at(i).isDigit()) {
            return text;
        }
    }
    // The first character may be a surrogate pair; lower-case it as a whole.
    const qsizetype firstLength = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    // A high surrogate standing alone is treated as one unit, so the split stays within the text.
    return text.left(firstLength).toLower() + text.mid(firstLength);
}

} // namespace FeatureWidget
