/*
 * Pins down the text forms of the history: day files with rows of readings, state files with
 * person, alerts and clock offset, and the older archive that holds everything in one file. Small
 * helpers build JSON text around the part under test, the decoders read it, and the tests compare
 * values or the kind of error. Format and version are judged before the content, so a foreign or
 * newer file is told apart from a damaged one. The last test runs two readers of day files against
 * each other on many valid and broken texts.
 */
#include "CorlaEngine/History/HistoryArchive.h"
#include "CorlaEngine/History/HistoryCoding.h"
#include "CorlaEngine/History/HistoryDayFile.h"
#include "CorlaEngine/History/HistoryStateFile.h"

#include "HistoryTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>

using namespace CorlaEngine;
using corla::TrendArrow;
using HistoryTest::reading;

namespace {

// 2024-06-01 08:30 UTC.
constexpr double T = 1717230600.0;

// The rows go into the text unchecked, so a test can put malformed JSON values there.
std::string dayFileWithRows(const std::string& rows)
{
    return R"({"day":"2024-06-01","format":"app.quarnel.brenlowe.readings","version":3,"readings":)" + rows + "}";
}

// The version is pasted in raw, so "3" becomes a number and "\"3\"" a string. Text in extra has to
// begin with its own comma.
std::string stateFile(const std::string& format, const std::string& version, const std::string& extra = "")
{
    return R"({"format":")" + format + R"(","version":)" + version
        + R"(,"savedAt":1717230905,"patient":{"id":"p","firstName":"A","lastName":"B","targetRange":{"low":70,"high":180}})"
        + extra + "}";
}

// Null means that the error is of another kind, such as a decoding error. The pointer leads into
// the argument, which has to outlive it.
const HistoryFormatError* formatError(const HistoryReadError& error)
{
    return std::get_if<HistoryFormatError>(&error);
}

} // namespace

TEST(HistoryFormats, WrittenFilesMatchTheDocumentedForm)
{
    // The whole text is compared, so key order and number form are fixed as well: keys ascend, and
    // 112 is written as 112.0. A reading without a trend gives a row of two elements, not a null
    // in third place.
    const HistoryDayFile day{"2024-06-01", {reading(T, 112, TrendArrow::stable), reading(T + 300, 118, std::nullopt)}};
    EXPECT_EQ(day.encoded().value(),
              R"({"day":"2024-06-01","format":"app.quarnel.brenlowe.readings","readings":[[1717230600.0,112.0,3],[1717230900.0,118.0]],"version":3})");

    HistoryStateFile state{HistoryTest::patient("p"), {}, T + 305, 2.5};
    const auto text = state.encoded().value();
    const auto json = nlohmann::json::parse(text);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(json["format"], "app.quarnel.brenlowe.history");
    EXPECT_EQ(json["version"], 3);
    EXPECT_EQ(json["clockOffset"], 2.5);
    // Values that are not set leave their key out altogether.
    EXPECT_FALSE(json["patient"].contains("accountUnit"));
    EXPECT_FALSE(json["patient"].contains("sensor"));
    // Keys in ascending order, nested ones too.
    EXPECT_LT(text.find("\"alerts\""), text.find("\"clockOffset\""));
    EXPECT_LT(text.find("\"clockOffset\""), text.find("\"format\""));
    EXPECT_LT(text.find("\"firstName\""), text.find("\"id\""));
    EXPECT_EQ(HistoryStateFile::decoded(text).value(), state);

    // Without an offset the key disappears, and reading the file back gives no offset rather than
    // zero.
    state.serverClockOffset.reset();
    const auto withoutOffset = state.encoded().value();
    EXPECT_EQ(withoutOffset.find("clockOffset"), std::string::npos);
    EXPECT_EQ(HistoryStateFile::decoded(withoutOffset).value(), state);

    // The JSON library writes NaN as null without complaint, so the encoder has to notice it
    // itself.
    const HistoryDayFile bad{"2024-06-01", {reading(T, std::numeric_limits<double>::quiet_NaN())}};
    EXPECT_FALSE(bad.encoded()) << "a number JSON cannot hold is a failed encoding, not null";
}

TEST(HistoryFormats, RowsReadLeniently_AndMalformedRowsFailTheFile)
{
    struct Case {
        const char* rows;
        std::optional<std::optional<TrendArrow>> trend; // outer none: the file fails
    };
    // The two levels of optional are easy to mix up: an empty inner value means the row reads
    // without a trend, while a plain nullopt means the file must fail. Whole numbers with no
    // matching arrow, such as 9 and -1, become unknown, but a fraction or a text in that place
    // fails. Elements after the third are ignored.
    const std::vector<Case> cases = {
        {"[[1717230600,112]]", std::optional<TrendArrow>()},
        {"[[1717230600,112,null]]", std::optional<TrendArrow>()},
        {"[[1717230600,112,9]]", TrendArrow::unknown},
        {"[[1717230600,112,-1]]", TrendArrow::unknown},
        {"[[1717230600,112,4,\"extra\"]]", TrendArrow::rising},
        {"[[1717230600,112,2.5]]", std::nullopt},
        {"[[1717230600,112,\"3\"]]", std::nullopt},
        {"[[1717230600]]", std::nullopt},
        {"[[\"1717230600\",112]]", std::nullopt},
        {"[{\"date\":1717230600,\"mgdL\":112}]", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto decoded = HistoryDayFile::decoded(dayFileWithRows(c.rows));
        if (!c.trend) {
            EXPECT_FALSE(decoded) << c.rows;
            continue;
        }
        ASSERT_TRUE(decoded) << c.rows << ": " << describe(decoded.error());
        ASSERT_EQ(decoded->readings.size(), 1u);
        EXPECT_EQ(decoded->readings[0].trend, *c.trend) << c.rows;
        EXPECT_EQ(decoded->readings[0].mgdL, 112);
    }
    // A day without readings is a valid file, not an error.
    EXPECT_TRUE(HistoryDayFile::decoded(dayFileWithRows("[]")).value().readings.empty());
}

TEST(HistoryFormats, FormatAndVersionAreCheckedFirst)
{
    struct Case {
        const char* name;
        std::string text;
        std::function<std::optional<HistoryReadError>(const std::string&)> decode;
        std::optional<HistoryFormatError> expected; // none: a decoding error
    };
    // The three decoders return different types. Reducing each to its error, or none on success,
    // lets them share one table.
    const auto asState = [](const std::string& t) -> std::optional<HistoryReadError> {
        auto d = HistoryStateFile::decoded(t);
        return d ? std::nullopt : std::optional(d.error());
    };
    const auto asDay = [](const std::string& t) -> std::optional<HistoryReadError> {
        auto d = HistoryDayFile::decoded(t);
        return d ? std::nullopt : std::optional(d.error());
    };
    const auto asArchive = [](const std::string& t) -> std::optional<HistoryReadError> {
        auto d = HistoryArchive::decoded(t);
        return d ? std::nullopt : std::optional(d.error());
    };
    const std::string legacy = stateFile("Tremvik.history", "1", R"(,"readings":[])");
    // An identifier and its version belong together: the current state format is refused with
    // version 2, and the former one is refused as an archive with that same version. An unknown
    // format is reported even when the version is missing, but a missing format or a version given
    // as text is a decoding error.
    const std::vector<Case> cases = {
        {"state v4", stateFile("app.quarnel.brenlowe.history", "4"), asState, HistoryFormatError::unsupportedVersion(4)},
        {"state v2 current id", stateFile("app.quarnel.brenlowe.history", "2"), asState, HistoryFormatError::unsupportedVersion(2)},
        {"former state as archive", stateFile("Tremvik.history", "2"), asArchive, HistoryFormatError::unsupportedVersion(2)},
        {"legacy archive as state", legacy, asState, HistoryFormatError::unsupportedVersion(1)},
        {"day file as state", dayFileWithRows("[]"), asState, HistoryFormatError::notAHistoryFile()},
        {"state as day file", stateFile("app.quarnel.brenlowe.history", "3"), asDay, HistoryFormatError::notAHistoryFile()},
        {"unknown format, no version", R"({"format":"other"})", asState, HistoryFormatError::notAHistoryFile()},
        {"no format", R"({"version":3})", asState, std::nullopt},
        {"version as text", stateFile("app.quarnel.brenlowe.history", "\"3\""), asState, std::nullopt},
        {"not JSON", "{\"format\":", asState, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto error = c.decode(c.text);
        // Stops the test here, since the lines below read the error.
        ASSERT_TRUE(error) << c.name;
        if (c.expected) {
            ASSERT_TRUE(formatError(*error)) << c.name << ": " << describe(*error);
            EXPECT_EQ(*formatError(*error), *c.expected) << c.name;
        } else {
            EXPECT_FALSE(formatError(*error)) << c.name;
        }
    }
    // The former layout's files read with the same readers.
    EXPECT_TRUE(HistoryStateFile::decoded(stateFile("Tremvik.history", "2")));
    EXPECT_TRUE(HistoryDayFile::decoded(R"({"format":"Tremvik.readings","version":2,"day":"2024-06-01","readings":[]})"));
    EXPECT_TRUE(HistoryArchive::decoded(legacy));
}

TEST(HistoryFormats, LenientAndStrictStateKeys)
{
    // Alerts and offset may both be missing; the state is then read with empty alerts and no
    // offset.
    const auto noAlerts = HistoryStateFile::decoded(stateFile("app.quarnel.brenlowe.history", "3"));
    ASSERT_TRUE(noAlerts);
    EXPECT_TRUE(noAlerts->alertState.isEmpty());
    EXPECT_FALSE(noAlerts->serverClockOffset);

    // An offset of the wrong type is treated as absent and the rest of the file is kept. An
    // account unit or alerts of the wrong form fail the whole file, as the next two cases show.
    const auto textOffset = HistoryStateFile::decoded(stateFile("app.quarnel.brenlowe.history", "3", R"(,"clockOffset":"2.5")"));
    ASSERT_TRUE(textOffset);
    EXPECT_FALSE(textOffset->serverClockOffset);

    const auto badUnit = HistoryStateFile::decoded(
        R"({"format":"app.quarnel.brenlowe.history","version":3,"savedAt":1,"patient":{"id":"p","firstName":"","lastName":"","targetRange":{"low":70,"high":180},"accountUnit":"mg/dL"}})");
    EXPECT_FALSE(badUnit);
    const auto badAlerts = HistoryStateFile::decoded(stateFile("app.quarnel.brenlowe.history", "3", R"(,"alerts":[])"));
    EXPECT_FALSE(badAlerts);

    // The offset is a proper number here and is still dropped: the one-file archive does not carry
    // this value, whatever the text holds.
    const auto legacyWithOffset = HistoryArchive::decoded(stateFile("Tremvik.history", "1", R"(,"readings":[[1,100]],"clockOffset":4)"));
    ASSERT_TRUE(legacyWithOffset);
    EXPECT_FALSE(legacyWithOffset->serverClockOffset);
    EXPECT_EQ(legacyWithOffset->readings.size(), 1u);
}

TEST(HistoryFormats, DecodingErrorsNeverQuoteTheFile)
{
    // The name sits where an object is expected, so the error arises while the fields are read.
    const auto error = HistoryStateFile::decoded(R"({"format":"app.quarnel.brenlowe.history","version":3,"savedAt":1,"patient":"secret-name"})");
    ASSERT_FALSE(error);
    EXPECT_EQ(describe(error.error()).find("secret"), std::string::npos);
    // Here the text ends inside a string, so the parser itself fails. Its own messages can quote
    // the last piece read, which must not reach the description.
    const auto malformed = HistoryStateFile::decoded(R"({"format":"secret-name)");
    ASSERT_FALSE(malformed);
    EXPECT_EQ(describe(malformed.error()).find("secret"), std::string::npos);
}

TEST(HistoryFormats, StateContentIgnoresOnlyTheTimeOfSaving)
{
    const HistoryStateFile a{HistoryTest::patient(), {}, 100, std::nullopt};
    HistoryStateFile b = a;
    b.savedAt = 200;
    EXPECT_TRUE(a.hasSameContent(b));
    // An offset of zero is a known value and differs from having none, so it counts as a change.
    b.serverClockOffset = 0.0;
    EXPECT_FALSE(a.hasSameContent(b));
}

TEST(HistoryFormats, LegacyArchiveRoundTripsWithoutOffset)
{
    const auto archive = HistoryTest::archive({reading(T, 100), reading(T + 60, 101, std::nullopt)}, T + 100);
    const auto decoded = HistoryArchive::decoded(archive.encoded().value());
    ASSERT_TRUE(decoded);
    auto expected = archive;
    // The archive is compared without its offset because that is the one field this form does not
    // store.
    expected.serverClockOffset.reset();
    EXPECT_EQ(*decoded, expected);
}

TEST(HistoryFormats, ReadingsSplitIntoUtcDays)
{
    EXPECT_TRUE(groupedByDay({}).empty());
    const double midnight = 1717200000.0; // 2024-06-01 00:00:00 UTC
    // The first two readings lie at 00:00:10 and one millisecond before midnight on 31 May.
    // Midnight itself already belongs to 1 June.
    const auto days = groupedByDay(std::vector{reading(midnight - 86400 + 10), reading(midnight - 0.001), reading(midnight),
                                               reading(midnight + 3600)});
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].day, "2024-05-31");
    EXPECT_EQ(days[0].readings.size(), 2u);
    EXPECT_EQ(days[1].day, "2024-06-01");
    EXPECT_EQ(days[1].readings.size(), 2u);
    EXPECT_EQ(dayName(0.0), "1970-01-01");
    // The day is rounded down, not towards zero: one second before 1970 divided by 86400 would
    // otherwise give day 0 and land on 1 January.
    EXPECT_EQ(dayName(-1.0), "1969-12-31");
    EXPECT_EQ(dayName(951782400.0), "2000-02-29");
    // A time that is not finite has no day and gives an empty name.
    EXPECT_EQ(dayName(std::numeric_limits<double>::infinity()), "");
}

namespace {

// Reads a day file by building the whole document first: the plain reading the one-pass
// reader must agree with, value for value and error for error.
std::expected<HistoryDayFile, HistoryReadError> dayFileFromDocument(std::string_view text)
{
    using namespace HistoryCoding;
    return decodeDocument<HistoryDayFile>(text, HistoryDayFile::acceptedFormats, [](const nlohmann::json& document) {
        HistoryDayFile file;
        // The day is read before the rows, so if both are wrong the error is about the day. The
        // one-pass reader has to report the same one, in whatever order the keys appear in the
        // file.
        file.day = HistoryCoding::string(required(document, "day", ""), "day");
        file.readings = readingRows(document, "readings");
        return file;
    });
}

// Turns a result into one line of text, so that a single comparison covers success or failure,
// every value and the wording of the error. A missing trend shows as a dash and cannot be confused
// with a trend number.
std::string outcome(const std::expected<HistoryDayFile, HistoryReadError>& decoded)
{
    if (!decoded)
        return "error " + describe(decoded.error());
    std::string text = "day " + decoded->day + ":";
    for (const auto& r : decoded->readings)
        text += " " + std::to_string(r.date) + "/" + std::to_string(r.mgdL) + "/"
            + (r.trend ? std::to_string(static_cast<int>(*r.trend)) : "-");
    return text;
}

} // namespace

TEST(HistoryFormats, OnePassDayReaderAgreesWithTheDocumentReader)
{
    // Left without braces so that the cases can add further keys, including a second "day" or
    // "readings".
    const std::string head = R"("day":"2024-06-01","format":"app.quarnel.brenlowe.readings","version":3)";
    // With a repeated key the document reader keeps the last value. A bad row in the first
    // "readings" must therefore not fail a file whose second one is fine, although a one-pass
    // reader meets the bad row first. Other cases hide the known keys inside nested values, where
    // they must not count, or push trend numbers to the limits of 64 bits.
    std::vector<std::string> texts = {
        "{" + head + R"(,"readings":[[1717230600,112,3],[1717230900.5,118],[1717231200,90,null,"x",{}],[1,2,9],[1,2,-4]]})",
        "{" + head + R"(,"readings":[[1,2,18446744073709551615],[1,2,-9223372036854775808],[1,2,3.0],[1,2,1e0]]})",
        "{" + head + R"(,"readings":[[1,2,2.5]]})",
        "{" + head + R"(,"readings":[[1]]})",
        "{" + head + R"(,"readings":[[1,"2"]]})",
        "{" + head + R"(,"readings":[["1",2]]})",
        "{" + head + R"(,"readings":[[[1],2]]})",
        "{" + head + R"(,"readings":[[1,2,[3]]]})",
        "{" + head + R"(,"readings":[[1,2],{"a":[1,2]},[3,4]]})",
        "{" + head + R"(,"readings":[[1,2],7,[3]]})",
        "{" + head + R"(,"readings":[[1],[1,"x"]]})",
        "{" + head + R"(,"readings":{"a":[[1,2]]}})",
        "{" + head + R"(,"readings":null})",
        "{" + head + R"(})",
        "{" + head + R"(,"readings":[[1,2,"x"]],"readings":[[3,4,5]]})",
        "{" + head + R"(,"readings":[[3,4,5]],"readings":7})",
        "{" + head + R"(,"day":7,"readings":[]})",
        "{" + head + R"(,"day":"2024-06-02\u0000x","readings":[]})",
        "{" + head + R"(,"extra":{"readings":[[1]],"day":1,"format":2},"more":[[[[]]]],"readings":[]})",
        R"({"format":"app.quarnel.brenlowe.readings","version":3.0,"day":"d","readings":[[1,2]]})",
        R"({"format":"app.quarnel.brenlowe.readings","version":3.5,"day":"d","readings":[]})",
        R"({"format":"app.quarnel.brenlowe.readings","version":"3","day":"d","readings":[]})",
        R"({"format":"app.quarnel.brenlowe.readings","version":4,"day":"d","readings":[]})",
        R"({"format":"Tremvik.readings","version":2,"day":"d","readings":[[1,2]]})",
        R"({"format":"app.quarnel.brenlowe.history","version":3,"day":"d","readings":[]})",
        R"({"format":["x"],"version":3})",
        R"({"format":"x"})",
        R"({"version":3,"day":"d","readings":[]})",
        R"({"format":"app.quarnel.brenlowe.readings","format":"nope","version":3,"day":"d","readings":[]})",
        "{" + head + R"(,"readings":[[1e400,2]]})",
        "{" + head + R"(,"readings":[[1,2])",
        "[" + head + "]",
        R"([{"format":"app.quarnel.brenlowe.readings","version":3,"day":"d","readings":[]}])",
        "7",
        "",
        "{" + head + R"(,"readings":[]} trailing)",
    };
    // Every prefix and many one-byte changes of a small valid file.
    const std::string valid = "{" + head + R"(,"readings":[[1717230600,112,3],[1717230900.5,118,null],[3,4]]})";
    // The loop starts with the empty text and stops one character short of the full file, so every
    // text it adds is cut off somewhere.
    for (std::size_t length = 0; length < valid.size(); ++length)
        texts.push_back(valid.substr(0, length));
    // Each position is replaced in turn by each of eleven characters that matter to JSON. Some
    // results are still valid, for example when a digit becomes 0, so agreement on values is
    // tested as well as agreement on errors.
    for (std::size_t i = 0; i < valid.size(); ++i)
        for (const char c : std::string_view("[]{},:\"0.-n")) {
            std::string changed = valid;
            changed[i] = c;
            texts.push_back(changed);
        }
    for (const auto& text : texts)
        EXPECT_EQ(outcome(HistoryDayFile::decoded(text)), outcome(dayFileFromDocument(text))) << text;
}
