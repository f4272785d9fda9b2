#include "CorlaDesign/Accessibility/SpokenText.h"

#include <QLocale>
#include <QSet>

#include <algorithm>

namespace corla::SpokenText {

namespace {

bool invisible(QChar c) { return c.category() == QChar::Other_Format; }

/// The first word of `text`: its letters up to the first character that is no letter.
QString firstWord(const QString& text)
{
    qsizetype end = 0;
    while (end < text.size() && text[end].isLetter()) {
        ++end;
    }
    return text.left(end);
}

/// Proper names a spoken part can start with; they keep their capital.
const QSet<QString>& names()
{
    static const QSet<QString> set = [] {
        QSet<QString> s{QStringLiteral("Quarnel"), QStringLiteral("Brenlowe"), QStringLiteral("Abbott"),
                        QStringLiteral("Orca"), QStringLiteral("I")};
        const QLocale english(QLocale::English, QLocale::UnitedKingdom);
        for (int month = 1; month <= 12; ++month) {
            s.insert(english.monthName(month, QLocale::LongFormat));
            s.insert(english.monthName(month, QLocale::ShortFormat));
        }
        for (int day = 1; day <= 7; ++day) {
            s.insert(english.dayName(day, QLocale::LongFormat));
            s.insert(english.dayName(day, QLocale::ShortFormat));
        }
        return s;
    }();
    return set;
}

/// A word written with a capital only because it starts a sentence.
bool capitalisedOrdinaryWord(const QString& word)
{
    if (word.isEmpty() || !word[0].isUpper() || names().contains(word)) {
        return false;
    }
    for (qsizetype i = 1; i < word.size(); ++i) {
        if (!word[i].isLower()) {
            return false; // "LibreLinkUp", "LO"
        }
    }
    // A single capital ("A new sensor") is ordinary; "I" is in the names.
    return true;
}

/// Whether `text` starts with one of the texts said as written.
bool startsAsWritten(const QString& text, const QStringList& asWritten)
{
    return std::any_of(asWritten.begin(), asWritten.end(),
        [&](const QString& written) { return !written.isEmpty() && text.startsWith(clean(written)); });
}

} // namespace

QString clean(const QString& text)
{
    if (std::none_of(text.begin(), text.end(), invisible)) {
        return text;
    }
    QString cleaned;
    cleaned.reserve(text.size());
    for (QChar c : text) {
        if (!invisible(c)) {
            cleaned.append(c);
        }
    }
    return cleaned;
}

QString continuing(const QString& part, const QStringList& asWritten)
{
    if (!capitalisedOrdinaryWord(firstWord(part)) || startsAsWritten(clean(part), asWritten)) {
        return part;
    }
    // A title ("No Readings Yet", "Try Again") goes on the sentence in lower case throughout;
    // other text only loses the capital its first word had for starting a sentence.
    const QStringList words = part.split(QLatin1Char(' '));
    const bool title = words.size() > 1 && std::all_of(words.begin(), words.end(), capitalisedOrdinaryWord);
    if (title) {
        return part.toLower();
    }
    QString result = part;
    result[0] = result[0].toLower();
    return result;
}

QString join(const QStringList& parts, const QStringList& asWritten)
{
    QString sentence;
    for (const QString& part : parts) {
        if (part.isEmpty()) {
            continue;
        }
        sentence += sentence.isEmpty() ? part : QStringLiteral(", ") + continuing(part, asWritten);
    }
    return clean(sentence);
}

QString problem(const QString& spoken, const QStringList& asWritten)
{
    for (QChar c : spoken) {
        if (invisible(c)) {
            return QStringLiteral("an invisible character U+%1")
                .arg(QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper());
        }
    }
    for (qsizetype at = spoken.indexOf(QStringLiteral(", ")); at >= 0; at = spoken.indexOf(QStringLiteral(", "), at + 2)) {
        const QString rest = spoken.mid(at + 2);
        const QString word = firstWord(rest);
        if (capitalisedOrdinaryWord(word) && !startsAsWritten(rest, asWritten)) {
            return QStringLiteral("a capital after a comma: \u201C") + word + QStringLiteral("\u201D");
        }
    }
    return {};
}

} // namespace corla::SpokenText
