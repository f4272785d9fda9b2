#pragma once

#include <QString>
#include <QStringList>

namespace corla::SpokenText {

/// The text as a screen reader should get it: without the invisible characters that only
/// steer how a line is set (word joiners, zero-width spaces and joiners, soft hyphens,
/// direction marks), which some voices spell out or stumble over ("mg/⁠dL").
QString clean(const QString& text);

/// A part that goes on a sentence after a comma: its first word in lower case when it is an
/// ordinary capitalised word ("No current reading" → "no current reading"). Names stay as
/// they are: words with a capital inside ("LibreLinkUp") or only capitals ("LO", "GMI"), the
/// application's and the service maker's names, months and weekdays, and a part that starts
/// with one of the texts in `asWritten` — what is not the system's own wording (a person's
/// name), which is said as it is written.
QString continuing(const QString& part, const QStringList& asWritten = {});

/// Parts said as one sentence, joined by ", ", every part after the first going on the
/// sentence; empty parts are left out. Cleaned. `asWritten` as for `continuing`.
QString join(const QStringList& parts, const QStringList& asWritten = {});

/// What breaks the rules above in a text a screen reader gets: an invisible format character,
/// or a part after a comma that starts with a capitalised ordinary word (unless it starts one
/// of the texts in `asWritten`). Empty when nothing.
QString problem(const QString& spoken, const QStringList& asWritten = {});

} // namespace corla::SpokenText
