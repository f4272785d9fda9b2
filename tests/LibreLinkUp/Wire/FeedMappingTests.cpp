/*
 * Checks the path from LibreLinkUp's wire data to the app's own types: time stamps become dates,
 * measurements become readings, connections become people, and a graph answer becomes a feed. The
 * early tests take the date, sensor and range steps one at a time; the feed tests then run them
 * together through makeFeed. Two shared readers stand for the UTC factory clock and for a Berlin
 * local zone, and the log capture keeps its lines in static storage, so two captures cannot be
 * used independently at the same time.
 */
#include "LibreLinkUp/Wire/FeedMapping.h"

#include "WireFixtures.h"

#include <QDateTime>
#include <QTimeZone>
#include <QtGlobal>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace LibreLinkUp;
using namespace LibreLinkUp::Wire;
using corla::Date;
using corla::GlucoseReading;
using corla::SensorInfo;
using corla::TargetRange;
using OptDate = std::optional<Date>;

namespace {

// Gives seconds since 1970 for a UTC wall time, so expected values can be written as plain dates.
Date utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return static_cast<Date>(QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC).toSecsSinceEpoch());
}

// Built on first use and kept for the whole run, so the returned reference stays valid. Element 0
// reads the 12-hour form and element 1 the 24-hour form.
const TimestampReader& utcReader()
{
    static const TimestampReader reader = graphDateFormatters(QTimeZone::utc());
    return reader;
}

// The local zone of most date tests. Berlin is one hour ahead of UTC in winter and two in summer,
// so a stamp read in the wrong zone shows up as a shifted date.
const TimestampReader& berlinReader()
{
    static const TimestampReader reader = graphDateFormatters(QTimeZone("Europe/Berlin"));
    return reader;
}

// The default value of 100 is a plausible glucose value, so in tests that leave it out only the
// date decides what happens to the entry. The trend stays unset; tests that need one assign it
// afterwards.
MeasurementDTO entry(std::optional<std::string> factory, std::optional<std::string> local, std::optional<double> value = 100)
{
    return MeasurementDTO{.factoryTimestamp = std::move(factory), .timestamp = std::move(local), .valueInMgPerDl = value};
}

// Collects the LibreLinkUp log lines written while it lives.
class LogCapture {
public:
    // The lines are cleared here, so each capture starts empty and also wipes what an earlier one
    // collected.
    LogCapture() { previous_ = qInstallMessageHandler(&LogCapture::handle); lines().clear(); }
    // Puts the earlier handler back, even when a failed ASSERT leaves the test early.
    ~LogCapture() { qInstallMessageHandler(previous_); }
    // Static, because Qt takes a plain function pointer as message handler and passes it no object
    // to write to.
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> captured;
        return captured;
    }

private:
    // Keeps only lines of the LibreLinkUp category. Messages of other categories are swallowed
    // while the capture lives, as they are not passed on to the previous handler.
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (context.category && std::string_view(context.category) == "app.quarnel.brenlowe.LibreLinkUp")
            lines().push_back(message.toStdString());
    }
    QtMessageHandler previous_ = nullptr;
};

TEST(LibreLinkUpServiceDates, BothFormsReadStrictly)
{
    const Date expected = utc(2024, 1, 15, 13, 5);
    // The same moment in both forms: 1:05 PM and 13:05 must give one date. parseServiceDate tries
    // the 12-hour form first and trims the text before either.
    EXPECT_EQ(parseServiceDate("1/15/2024 1:05:00 PM", utcReader()), expected);
    EXPECT_EQ(parseServiceDate("1/15/2024 13:05:00", utcReader()), expected);
    EXPECT_EQ(parseServiceDate(" 1/15/2024 13:05:00\n", utcReader()), expected);
    // On the 12-hour clock 12 AM is midnight, hour 0, while 12:30 pm stays hour 12. Leading zeros
    // in month and day are allowed, and the AM or PM mark may be in lower case.
    EXPECT_EQ(parseServiceDate("01/05/2024 12:00:00 AM", utcReader()), utc(2024, 1, 5, 0));
    EXPECT_EQ(parseServiceDate("2/29/2024 12:30:00 pm", utcReader()), utc(2024, 2, 29, 12, 30));
    // Before 2014 counts as no date, and the next form is not tried.
    EXPECT_EQ(parseServiceDate("12/31/2013 11:59:59 PM", utcReader()), std::nullopt);
    // The first second of 2014 is the earliest date that is accepted.
    EXPECT_EQ(parseServiceDate("1/1/2014 0:00:00", utcReader()), utc(2014, 1, 1));

    // Minutes and seconds need exactly two digits and the year exactly four; a single space
    // separates the parts. Hour 13 with PM and hour 0 with AM fail in the 12-hour form, and the
    // trailing mark then makes them fail in the 24-hour form as well.
    for (const char* refused : {"", "   ", "2024-01-15T13:05:00Z", "1/15/2024 13:05:00 PM",
             "1/15/2024 0:05:00 AM", "13/15/2024 1:05:00 PM", "2/30/2024 1:05:00 PM",
             "1/15/24 1:05:00 PM", "1/15/02024 1:05:00 PM", "1/15/2024 1:5:00 PM",
             "1/15/2024 1:05:60 PM", "1/15/2024 24:00:00", "1/15/2024  1:05:00 PM",
             "1/15/2024 1:05:00 P.M.", "1/15/2024 1:05:00 ZM", "001/15/2024 13:05:00",
             "1/15/2024 13:05", "x1/15/2024 13:05:00", "1/15/2024 1:05:00 PMX"}) {
        EXPECT_EQ(parseServiceDate(refused, utcReader()), std::nullopt) << refused;
    }
    EXPECT_EQ(parseServiceDate(std::nullopt, utcReader()), std::nullopt);
    // The formatters themselves take no surrounding white space; trimming is done before.
    EXPECT_EQ(utcReader()[1].date("1/15/2024 13:05:00 "), std::nullopt);
    EXPECT_EQ(utcReader()[0].date(" 1/15/2024 1:05:00 PM"), std::nullopt);
}

TEST(LibreLinkUpServiceDates, LocalTimesAcrossDaylightSavingChanges)
{
    // Plain winter and summer times.
    EXPECT_EQ(berlinReader()[0].date("1/15/2024 11:00:00 AM"), utc(2024, 1, 15, 10));
    // Berlin summer time is two hours ahead, so 11:00 becomes 9:00 UTC.
    EXPECT_EQ(berlinReader()[1].date("7/15/2024 11:00:00"), utc(2024, 7, 15, 9));
    // 2:30 on 31 March 2024 does not exist in Berlin: read with the winter offset, which
    // lands on 3:30 summer time.
    EXPECT_EQ(berlinReader()[1].date("3/31/2024 2:30:00"), utc(2024, 3, 31, 1, 30));
    // 2:30 on 27 October 2024 happens twice: the later one (winter time) is taken.
    EXPECT_EQ(berlinReader()[1].date("10/27/2024 2:30:00"), utc(2024, 10, 27, 1, 30));
    // Around the changes every other wall time is unambiguous.
    EXPECT_EQ(berlinReader()[1].date("3/31/2024 1:59:59"), utc(2024, 3, 31, 0, 59, 59));
    // One second after 1:59:59 on this day the clock shows 3:00:00, and the two results are indeed
    // one second apart: 0:59:59 and 1:00:00 UTC.
    EXPECT_EQ(berlinReader()[1].date("3/31/2024 3:00:00"), utc(2024, 3, 31, 1, 0));
    // Still summer time, so two hours are taken off and the result falls on the day before in UTC.
    EXPECT_EQ(berlinReader()[1].date("10/27/2024 1:59:59"), utc(2024, 10, 26, 23, 59, 59));
    EXPECT_EQ(berlinReader()[1].date("10/27/2024 3:00:00"), utc(2024, 10, 27, 2, 0));
}

TEST(LibreLinkUpServiceDates, EachFormReadInItsZone)
{
    // Builds a fresh pair of formatters for a zone. The readers below must be declared before the
    // table, since its rows hold pointers to them.
    const auto zone = [](const char* id) { return graphDateFormatters(QTimeZone(id)); };
    const TimestampReader utc12 = zone("UTC"), berlin = zone("Europe/Berlin"),
                          newYork = zone("America/New_York"), lordHowe = zone("Australia/Lord_Howe");
    // Positions of the two forms within a reader. parseServiceDate tries them in this order, so
    // swapping them would change which form is read first.
    constexpr std::size_t twelve = 0, twentyFour = 1;
    const struct {
        const TimestampReader* reader;
        std::size_t form;
        // A view carries its own length, which lets one row include a trailing NUL as its
        // seventeenth character. The formatter must refuse it and not stop reading there.
        std::string_view text;
        OptDate expected;
    } cases[] = {
        // Midnight and noon on both clocks.
        {&utc12, twelve, "1/1/2024 12:00:00 AM", utc(2024, 1, 1, 0)},
        {&utc12, twelve, "1/1/2024 12:59:59 am", utc(2024, 1, 1, 0, 59, 59)},
        {&utc12, twelve, "1/1/2024 12:00:00 PM", utc(2024, 1, 1, 12)},
        {&utc12, twelve, "1/1/2024 11:59:59 PM", utc(2024, 1, 1, 23, 59, 59)},
        {&utc12, twelve, "12/31/2024 1:00:00 Pm", utc(2024, 12, 31, 13)},
        {&utc12, twentyFour, "1/1/2024 0:00:00", utc(2024, 1, 1, 0)},
        {&utc12, twentyFour, "1/1/2024 00:00:00", utc(2024, 1, 1, 0)},
        {&utc12, twentyFour, "1/1/2024 12:00:00", utc(2024, 1, 1, 12)},
        {&utc12, twentyFour, "01/01/2024 23:59:59", utc(2024, 1, 1, 23, 59, 59)},
        {&utc12, twentyFour, "2/29/2000 1:00:00", utc(2000, 2, 29, 1)},
        // Each formatter takes its own form only.
        {&utc12, twelve, "1/1/2024 13:00:00", std::nullopt},
        {&utc12, twentyFour, "1/1/2024 1:00:00 PM", std::nullopt},
        {&utc12, twelve, "1/1/2024 0:00:00 AM", std::nullopt},
        {&utc12, twelve, "1/1/2024 13:00:00 PM", std::nullopt},
        {&utc12, twentyFour, "1/1/2024 24:00:00", std::nullopt},
        // Malformed stamps.
        {&utc12, twelve, "1/1/2024 1:00:00AM", std::nullopt},
        {&utc12, twelve, "1/1/2024 1:00:00 A", std::nullopt},
        {&utc12, twelve, "1/1/2024 1:00:00 AMM", std::nullopt},
        {&utc12, twelve, "1/1/2024 1:00:00 AM ", std::nullopt},
        {&utc12, twelve, "1/1/2024 1:00:00 \xC3\x85M", std::nullopt},
        {&utc12, twentyFour, "1//2024 1:00:00", std::nullopt},
        {&utc12, twentyFour, "/1/2024 1:00:00", std::nullopt},
        {&utc12, twentyFour, "1/1/2024 1:00:0", std::nullopt},
        {&utc12, twentyFour, "1/1/2024 1:000:00", std::nullopt},
        {&utc12, twentyFour, "1/1/2024 1:00:000", std::nullopt},
        {&utc12, twentyFour, "1/1/20245 1:00:00", std::nullopt},
        {&utc12, twentyFour, "1/1/2024 100:00:00", std::nullopt},
        {&utc12, twentyFour, "1/1/2024 1:00", std::nullopt},
        {&utc12, twentyFour, "1/1/2024", std::nullopt},
        {&utc12, twentyFour, "0/1/2024 1:00:00", std::nullopt},
        {&utc12, twentyFour, "1/0/2024 1:00:00", std::nullopt},
        {&utc12, twentyFour, "2/29/2023 1:00:00", std::nullopt},
        {&utc12, twentyFour, "2/29/1900 1:00:00", std::nullopt},
        {&utc12, twentyFour, "4/31/2024 1:00:00", std::nullopt},
        {&utc12, twentyFour, "1/1/2024 1:60:00", std::nullopt},
        {&utc12, twentyFour, std::string_view("1/1/2024 1:00:00\0", 17), std::nullopt},
        {&utc12, twentyFour, "1/1/2024 +1:00:00", std::nullopt},
        {&utc12, twentyFour, "\xEF\xBC\x91/1/2024 1:00:00", std::nullopt},
        // Berlin: the hour skipped in spring is read with winter time (landing an hour
        // later); of the hour that repeats in autumn, the later pass is taken.
        {&berlin, twentyFour, "3/31/2024 2:00:00", utc(2024, 3, 31, 1)},
        {&berlin, twelve, "3/31/2024 2:59:59 AM", utc(2024, 3, 31, 1, 59, 59)},
        {&berlin, twentyFour, "10/27/2024 2:00:00", utc(2024, 10, 27, 1)},
        {&berlin, twelve, "10/27/2024 2:59:59 AM", utc(2024, 10, 27, 1, 59, 59)},
        {&berlin, twelve, "10/27/2024 12:00:00 AM", utc(2024, 10, 26, 22)},
        {&berlin, twelve, "10/27/2024 12:00:00 PM", utc(2024, 10, 27, 11)},
        // New York changes at 2:00 in spring and at 2:00 daylight time in autumn.
        {&newYork, twelve, "3/10/2024 2:30:00 AM", utc(2024, 3, 10, 7, 30)},
        {&newYork, twentyFour, "11/3/2024 1:30:00", utc(2024, 11, 3, 6, 30)},
        {&newYork, twelve, "11/3/2024 12:00:00 AM", utc(2024, 11, 3, 4)},
        // Lord Howe Island shifts by half an hour.
        {&lordHowe, twentyFour, "10/6/2024 2:15:00", utc(2024, 10, 5, 15, 45)},
        {&lordHowe, twentyFour, "4/7/2024 1:45:00", utc(2024, 4, 6, 15, 15)},
    };
    for (const auto& c : cases) {
        // Adds the stamp to any failure message, since the rows are otherwise hard to tell apart.
        SCOPED_TRACE(std::string(c.text));
        // Calls one formatter directly, so neither trimming nor the 2014 limit of parseServiceDate
        // applies: 2/29/2000 gives a date here. Each skipped or repeated hour is worked out with
        // the standard offset: Lord Howe's 2:15 on 6 October, at 10:30 ahead of UTC, is 15:45 the
        // day before.
        EXPECT_EQ((*c.reader)[c.form].date(c.text), c.expected);
    }
}

TEST(LibreLinkUpServiceDates, ZoneOffsetsRoundToQuarterHoursWithinFourteenHours)
{
    const Date t = utc(2024, 1, 15, 10);
    // Each position pairs with the same position in the local list; a pair missing either side
    // gives no offset.
    const std::vector<OptDate> factory{t, t, t, t, t, std::nullopt, t, t};
    // The offset is local minus factory time, rounded to 900 seconds. 3150 is 3.5 quarters and
    // goes up to 3600, while -3149 is just under 3.5 and goes to -2700. Fourteen hours, 50'400, is
    // still allowed in both directions; a quarter more is not.
    const std::vector<OptDate> local{t + 3610, t + 3150, t + 50'400, t + 51'300, t - 3149, t, std::nullopt, t - 50'400};
    const std::vector<std::optional<double>> expected{3600, 3600, 50'400, std::nullopt, -2700, std::nullopt, std::nullopt, -50'400};
    EXPECT_EQ(zoneOffsets(factory, local), expected);
}

TEST(LibreLinkUpServiceDates, ReadingDatesPreferFactoryThenNeighbourOffsetThenLocalZone)
{
    // A factory time decides alone, whatever the local time says.
    const std::vector<MeasurementDTO> factoryOnly{entry("1/15/2024 10:00:00 AM", "7/1/2030 1:00:00 AM")};
    // The local stamp lies years away, in 2030, and still has no influence on the result.
    EXPECT_EQ(readingDates(factoryOnly, utcReader(), berlinReader()), std::vector<OptDate>{utc(2024, 1, 15, 10)});

    // The second entry borrows its neighbour's offset of one hour.
    const std::vector<MeasurementDTO> batch{
        entry("1/15/2024 10:00:00 AM", "1/15/2024 11:00:00 AM"), entry(std::nullopt, "1/15/2024 11:05:00 AM")};
    // The first pair gives 11:00 minus 10:00, so one hour; taking it off the second entry's 11:05
    // leaves 10:05 UTC.
    EXPECT_EQ(readingDates(batch, utcReader(), berlinReader()),
        (std::vector<OptDate>{utc(2024, 1, 15, 10), utc(2024, 1, 15, 10, 5)}));

    // A single entry with only a local time is read in the local zone.
    const std::vector<MeasurementDTO> single{entry(std::nullopt, "1/15/2024 11:05:00 AM")};
    EXPECT_EQ(readingDates(single, utcReader(), berlinReader()), std::vector<OptDate>{utc(2024, 1, 15, 10, 5)});

    // The nearest neighbour with an offset wins; at equal distance the earlier one.
    const std::vector<MeasurementDTO> spread{
        entry("1/15/2024 10:00:00", "1/15/2024 12:00:00"),   // +2 h
        entry(std::nullopt, "1/15/2024 13:00:00"),           // distance 1 to both sides
        entry("1/15/2024 10:00:00", "1/15/2024 11:00:00"),   // +1 h
        entry(std::nullopt, "1/15/2024 13:00:00"),           // nearest is the one before
        entry(std::nullopt, "garbage"),                      // no local time: no date
        entry(std::nullopt, std::nullopt)};
    // Entry 1 has an offset on each side and takes the earlier +2 h: 13:00 becomes 11:00. Entry 3
    // takes +1 h from its direct neighbour, so the same local time becomes 12:00. The result keeps
    // one slot per entry, with nullopt where no date can be found, so positions still match the
    // input.
    EXPECT_EQ(readingDates(spread, utcReader(), berlinReader()),
        (std::vector<OptDate>{utc(2024, 1, 15, 10), utc(2024, 1, 15, 11), utc(2024, 1, 15, 10),
            utc(2024, 1, 15, 12), std::nullopt, std::nullopt}));

    // Without any offset in the batch the local zone decides.
    const std::vector<MeasurementDTO> noOffsets{
        entry(std::nullopt, "7/15/2024 11:00:00"), entry("1/15/2024 10:00:00", std::nullopt)};
    // An offset needs both times in one entry. The second entry has only a factory time, so it
    // lends nothing, and the first is read as Berlin summer time.
    EXPECT_EQ(readingDates(noOffsets, utcReader(), berlinReader()),
        (std::vector<OptDate>{utc(2024, 7, 15, 9), utc(2024, 1, 15, 10)}));

    // A corrected date before 2014 is dropped rather than read another way.
    const std::vector<MeasurementDTO> early{
        entry("1/1/2014 0:00:00", "1/1/2014 10:00:00"), entry(std::nullopt, "1/1/2014 0:05:00")};
    // The first entry gives +10 h, which moves 0:05 on 1 January back to 14:05 on 31 December
    // 2013.
    EXPECT_EQ(readingDates(early, utcReader(), berlinReader())[1], std::nullopt);
}

TEST(LibreLinkUpMapping, TargetRanges)
{
    // Bounds in mmol/L are converted and rounded to whole mg/dL: 3.9 times 18 is about 70 and 10.0
    // gives 180. Bounds in the wrong order are swapped. The widest range taken is 40 to 400; a
    // missing bound, equal bounds or a bound outside it makes the whole range fall back to the
    // standard one, never just one side.
    const struct {
        std::optional<double> low, high;
        TargetRange expected;
    } cases[] = {
        {3.9, 10.0, TargetRange(70, 180)},
        {180, 70, TargetRange(70, 180)},
        {80, 160, TargetRange(80, 160)},
        {40, 400, TargetRange(40, 400)},
        {70, 70, TargetRange::standard},
        {0, 180, TargetRange::standard},
        {30, 180, TargetRange::standard},
        {70, 401, TargetRange::standard},
        {29.9, 2.2, TargetRange::standard},
        {std::nullopt, 180, TargetRange::standard},
        {-5, 180, TargetRange::standard},
        {1e308, 1e308, TargetRange::standard},
    };
    for (const auto& c : cases) {
        const TargetRange range = serviceTargetRange(c.low, c.high);
        // Prints -1 in place of a missing bound, which keeps the message usable for incomplete
        // rows.
        EXPECT_EQ(range.low, c.expected.low) << c.low.value_or(-1) << " " << c.high.value_or(-1);
        EXPECT_EQ(range.high, c.expected.high);
    }
}

TEST(LibreLinkUpMapping, Sensors)
{
    // Without an activation, a serial number that is blank after trimming leaves nothing to
    // describe, so there is no sensor.
    EXPECT_EQ(sensorInfo(SensorDTO{.serialNumber = "   "}), std::nullopt);
    EXPECT_EQ(sensorInfo(SensorDTO{}), std::nullopt);

    // This activation is the last second of 2013. It is dropped like any date before 2014, but the
    // trimmed serial number is enough to keep the sensor. The lifetime of 1'209'600 seconds is 14
    // days.
    const auto early = sensorInfo(SensorDTO{.serialNumber = " S1\n", .activation = 1'388'534'399});
    EXPECT_EQ(early, (SensorInfo{.serialNumber = "S1", .activatedAt = std::nullopt, .lifetime = 1'209'600, .warmup = 3600}));

    // Warm-up arrives in minutes and is stored in seconds, so 45 becomes 2700. Values from 30 to
    // 120 count, both ends included; anything else, or none, gives one hour.
    const struct {
        std::optional<double> minutes;
        double warmup;
    } warmups[] = {{29, 3600}, {121, 3600}, {45, 2700}, {30, 1800}, {120, 7200}, {std::nullopt, 3600}};
    for (const auto& w : warmups) {
        const auto sensor = sensorInfo(SensorDTO{.activation = 1'700'000'000, .warmupMinutes = w.minutes});
        // An activation alone is enough for a sensor, even without a serial number.
        ASSERT_TRUE(sensor);
        EXPECT_EQ(sensor->warmup, w.warmup) << w.minutes.value_or(-1);
        EXPECT_EQ(sensor->activatedAt, 1'700'000'000);
        EXPECT_EQ(sensor->serialNumber, std::nullopt);
    }
}

TEST(LibreLinkUpMapping, BestSensor)
{
    const SensorInfo own{.serialNumber = "S1", .lifetime = 1'209'600, .warmup = 3600};
    // The warm-up differs from the one in `own` on purpose: if more than the activation were
    // copied from the twin, the comparison below would fail.
    const SensorInfo sameActive{.serialNumber = "S1", .activatedAt = 1'700'000'000, .lifetime = 1'209'600, .warmup = 2700};
    // The connection's sensor takes only the activation of its active twin.
    EXPECT_EQ(bestSensor(own, {sameActive}),
        (SensorInfo{.serialNumber = "S1", .activatedAt = 1'700'000'000, .lifetime = 1'209'600, .warmup = 3600}));

    const SensorInfo newer{.serialNumber = "S2", .activatedAt = 1'700'100'000, .lifetime = 1'209'600, .warmup = 3600};
    // The own sensor first gains its twin's activation, yet the other sensor was activated 100'000
    // seconds later and wins.
    EXPECT_EQ(bestSensor(own, {sameActive, newer}), newer);

    // Equal activations: the higher score wins, else the earlier candidate stays.
    const SensorInfo noSerial{.activatedAt = 1'700'000'000, .lifetime = 1'209'600, .warmup = 3600};
    // Both were activated at the same moment, and the one with a serial number scores higher. The
    // next line swaps their places to show that position does not matter here.
    EXPECT_EQ(bestSensor(noSerial, {sameActive}), sameActive);
    EXPECT_EQ(bestSensor(sameActive, {noSerial}), sameActive);
    const SensorInfo bareA{.serialNumber = "A", .lifetime = 1, .warmup = 1};
    const SensorInfo bareB{.serialNumber = "B", .lifetime = 1, .warmup = 1};
    // Neither has an activation and the scores are equal, so the connection's own sensor stays, as
    // it is looked at first.
    EXPECT_EQ(bestSensor(bareA, {bareB}), bareA);
    EXPECT_EQ(bestSensor(std::nullopt, {}), std::nullopt);
    // A sensor with an activation beats one without, though it comes later in the list.
    EXPECT_EQ(bestSensor(std::nullopt, {bareB, newer}), newer);
}

TEST(LibreLinkUpMapping, PatientOfAConnection)
{
    const ConnectionDTO connection{.patientID = "p1", .firstName = " Anna\n", .targetLow = 3.9,
        .targetHigh = 10.0, .uom = 0, .sensor = SensorDTO{.serialNumber = "S1"}};
    // The second argument is the id to use when the connection has none, the third the list of
    // active sensors; both are left empty here.
    const auto person = patient(connection, std::nullopt, {});
    ASSERT_TRUE(person);
    EXPECT_EQ(person->id, "p1");
    EXPECT_EQ(person->firstName, "Anna");
    // A missing name becomes an empty string, not an absent value.
    EXPECT_EQ(person->lastName, "");
    EXPECT_EQ(person->targetRange, TargetRange(70, 180));
    EXPECT_EQ(person->accountUnit, corla::GlucoseUnit::mmolL);
    ASSERT_TRUE(person->sensor);
    EXPECT_EQ(person->sensor->serialNumber, "S1");

    // The connection's own unit code comes first, so 0 beats a measurement code of 1. A code other
    // than 0 or 1 is passed over in favour of the measurement's, and if that is unknown too there
    // is no unit.
    const struct {
        std::optional<std::int64_t> uom, measurementUnits;
        std::optional<corla::GlucoseUnit> expected;
    } units[] = {
        {1, std::nullopt, corla::GlucoseUnit::mgdL},
        {0, 1, corla::GlucoseUnit::mmolL},
        {2, 0, corla::GlucoseUnit::mmolL},
        {std::nullopt, 1, corla::GlucoseUnit::mgdL},
        {2, std::nullopt, std::nullopt},
        {std::nullopt, 7, std::nullopt},
    };
    for (const auto& u : units) {
        ConnectionDTO c{.patientID = "p", .uom = u.uom};
        if (u.measurementUnits)
            c.glucoseMeasurement = MeasurementDTO{.glucoseUnits = u.measurementUnits};
        // Can be dereferenced without a check because the id "p" is enough for a patient.
        EXPECT_EQ(patient(c, std::nullopt, {})->accountUnit, u.expected);
    }

    // No id, or an empty one, needs a fallback; the id itself is not trimmed.
    EXPECT_EQ(patient(ConnectionDTO{}, std::nullopt, {}), std::nullopt);
    EXPECT_EQ(patient(ConnectionDTO{.patientID = ""}, std::nullopt, {}), std::nullopt);
    EXPECT_EQ(patient(ConnectionDTO{.patientID = ""}, "fb", {})->id, "fb");
    EXPECT_EQ(patient(ConnectionDTO{.patientID = " p "}, "fb", {})->id, " p ");
}

TEST(LibreLinkUpMapping, PeopleKeepTheFirstOfEachExactId)
{
    // Ids are compared by exact bytes, so "A" and "a" are two people. The second "A" is dropped
    // whole and does not update the first; entries with a missing or empty id are skipped, as no
    // fallback is given.
    const std::vector<ConnectionDTO> connections{
        {.patientID = "A", .firstName = "first"}, {.patientID = std::nullopt}, {.patientID = "a"},
        {.patientID = "A", .firstName = "second"}, {.patientID = ""}};
    const auto list = people(connections);
    // Must stop the test on failure, because the lines below index into the list.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, "A");
    EXPECT_EQ(list[0].firstName, "first");
    EXPECT_EQ(list[1].id, "a");

    const auto fixture = readEnvelope<LossyArray<ConnectionDTO>>(WireFixtures::body("connections.json"));
    ASSERT_TRUE(fixture);
    const auto mapped = people(fixture->data.elements);
    ASSERT_EQ(mapped.size(), 2u);
    EXPECT_EQ(mapped[0].displayName(), "Anna Example");
    EXPECT_EQ(mapped[0].accountUnit, corla::GlucoseUnit::mgdL);
    EXPECT_EQ(mapped[0].sensor, (SensorInfo{.serialNumber = "0M0008B8CX", .activatedAt = 1'702'800'000,
                                    .lifetime = 1'209'600, .warmup = 3600}));
    EXPECT_EQ(mapped[1].targetRange, TargetRange(70, 180));
    EXPECT_EQ(mapped[1].accountUnit, corla::GlucoseUnit::mmolL);
}

TEST(LibreLinkUpMapping, NormalizedHistory)
{
    const std::vector<GlucoseReading> readings{
        {.date = 300, .mgdL = 1}, {.date = 100, .mgdL = 2}, {.date = 300, .mgdL = 3},
        {.date = 200, .mgdL = 4}, {.date = 100, .mgdL = 5}};
    // For a repeated date the later entry in the input wins: 100 keeps value 5 and 300 keeps value
    // 3. The result runs from oldest to newest.
    EXPECT_EQ(normalizedHistory(readings),
        (std::vector<GlucoseReading>{{.date = 100, .mgdL = 5}, {.date = 200, .mgdL = 4}, {.date = 300, .mgdL = 3}}));
    EXPECT_TRUE(normalizedHistory({}).empty());
}

// A graph with the current reading at `now` minus one minute and the given entries.
GraphPayload graphOf(std::string id, std::vector<MeasurementDTO> entries, std::optional<MeasurementDTO> latest)
{
    GraphPayload graph;
    // The latest measurement travels inside the connection, apart from the graph entries. It is
    // stored as passed, so the caller chooses its time, and nullopt means no current reading.
    graph.connection = ConnectionDTO{.patientID = std::move(id), .glucoseMeasurement = std::move(latest)};
    graph.graphData = std::move(entries);
    return graph;
}

std::string stamp(Date date)
{
    // Writes the 24-hour form in UTC, which utcReader reads back to the same second. The test data
    // depends on this round trip, so the pattern must keep matching that form.
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(date), Qt::UTC)
        .toString(QStringLiteral("M/d/yyyy H:mm:ss"))
        .toStdString();
}

TEST(LibreLinkUpFeed, RefusesAnswersAboutNobodyOrSomeoneElse)
{
    const Date now = utc(2024, 1, 15, 10);
    // No connection is set here at all, and that is refused. A connection with an empty id,
    // further down, is accepted under the id that was asked for.
    GraphPayload nobody;
    const auto none = makeFeed(nobody, "abc", now, std::nullopt, utcReader(), utcReader());
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), corla::CorlaError::decoding("The graph response doesn’t describe the patient."));

    const auto other = makeFeed(graphOf("xyz", {}, std::nullopt), "abc", now, std::nullopt, utcReader(), utcReader());
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error(), corla::CorlaError::decoding("The graph response describes someone else."));

    // Ids are matched without regard to case, and the feed carries the spelling that was asked
    // for, not the one in the answer.
    const auto caseOnly = makeFeed(graphOf("ABC", {}, std::nullopt), "abc", now, std::nullopt, utcReader(), utcReader());
    ASSERT_TRUE(caseOnly);
    EXPECT_EQ(caseOnly->patient.id, "abc");
    // The literals are split because a hex escape takes in every hex digit that follows: unsplit,
    // the "b" of "ber" would become part of the escape. Case is ignored beyond ASCII too, so Ü
    // matches ü.
    const auto unicodeCase = makeFeed(graphOf("\xC3\x9C" "ber", {}, std::nullopt), "\xC3\xBC" "BER", now,
        std::nullopt, utcReader(), utcReader());
    ASSERT_TRUE(unicodeCase);
    EXPECT_EQ(unicodeCase->patient.id, "\xC3\xBC" "BER");
    const auto emptyID = makeFeed(graphOf("", {}, std::nullopt), "abc", now, std::nullopt, utcReader(), utcReader());
    ASSERT_TRUE(emptyID);
    EXPECT_EQ(emptyID->patient.id, "abc");
}

TEST(LibreLinkUpFeed, DropsAndCountsReadingsBeyondTheFutureLimit)
{
    const Date received = utc(2024, 1, 15, 10);
    const Date server = received - 600; // the service's clock is ten minutes behind
    // The limit is 300 seconds past the reference clock, inclusive: +300 stays and +301 goes.
    const std::vector<MeasurementDTO> entries{
        entry(stamp(server + 300), std::nullopt, 120), entry(stamp(server + 301), std::nullopt, 121),
        entry(stamp(server - 60), std::nullopt, 119)};
    {
        LogCapture log;
        // The current reading is also at +301, so together with one graph entry two readings are
        // dropped, and the log counts both in a single line.
        const auto feed = makeFeed(graphOf("p", entries, entry(stamp(server + 301), std::nullopt, 122)), "p",
            received, server, utcReader(), utcReader());
        ASSERT_TRUE(feed);
        EXPECT_EQ(feed->current, std::nullopt);
        EXPECT_EQ(feed->history, (std::vector<GlucoseReading>{{.date = server - 60, .mgdL = 119}, {.date = server + 300, .mgdL = 120}}));
        EXPECT_EQ(feed->fetchedAt, received);
        // The clocks are ten minutes apart, but makeFeed itself leaves this field unset.
        EXPECT_EQ(feed->serverClockOffset, std::nullopt);
        EXPECT_THAT(LogCapture::lines(), testing::ElementsAre("Dropped 2 readings dated in the future (by LibreLinkUp’s clock)"));
    }
    {
        // Without a server date the receipt time is the reference.
        LogCapture log;
        const auto feed = makeFeed(graphOf("p", entries, std::nullopt), "p", received, std::nullopt, utcReader(), utcReader());
        ASSERT_TRUE(feed);
        // Measured against the receipt time, the entry at server + 301 lies 299 seconds in the
        // past, so all three stay.
        EXPECT_EQ(feed->history.size(), 3u);
        EXPECT_TRUE(LogCapture::lines().empty());
        const auto later = makeFeed(graphOf("p", {entry(stamp(received + 301), std::nullopt)}, std::nullopt), "p",
            received, std::nullopt, utcReader(), utcReader());
        // The wording names the clock that was used as reference. The capture is the same as
        // above, which is why the earlier call had to log nothing.
        EXPECT_THAT(LogCapture::lines(), testing::ElementsAre("Dropped 1 readings dated in the future (by this computer’s clock)"));
    }
}

TEST(LibreLinkUpFeed, CurrentReadingNeedsAPlausibleValue)
{
    const Date received = utc(2024, 1, 15, 10);
    // Just outside the accepted range, which runs from 1 to 1000 with both ends included, as the
    // second loop shows.
    for (double value : {0.0, 1000.5}) {
        LogCapture log;
        const auto feed = makeFeed(graphOf("p", {}, entry(stamp(received - 60), std::nullopt, value)), "p", received,
            std::nullopt, utcReader(), utcReader());
        ASSERT_TRUE(feed);
        EXPECT_EQ(feed->current, std::nullopt) << value;
        // A reading dropped for its value is not logged; only dates beyond the limit are.
        EXPECT_TRUE(LogCapture::lines().empty());

        const auto future = makeFeed(graphOf("p", {}, entry(stamp(received + 400), std::nullopt, value)), "p", received,
            std::nullopt, utcReader(), utcReader());
        // A future date is counted even when the value is implausible as well, so the date check
        // must not wait for the value check.
        EXPECT_EQ(LogCapture::lines().size(), 1u) << value;
    }
    for (double value : {1.0, 1000.0}) {
        MeasurementDTO latest = entry(stamp(received - 60), std::nullopt, value);
        latest.trendArrow = 5;
        const auto feed = makeFeed(graphOf("p", {}, latest), "p", received, std::nullopt, utcReader(), utcReader());
        EXPECT_EQ(feed->current, (GlucoseReading{.date = received - 60, .mgdL = value, .trend = corla::TrendArrow::risingQuickly}));
    }
    // A missing trend code still gives a trend: unknown.
    const auto noTrend = makeFeed(graphOf("p", {}, entry(stamp(received - 60), std::nullopt, 100)), "p", received,
        std::nullopt, utcReader(), utcReader());
    EXPECT_EQ(noTrend->current->trend, corla::TrendArrow::unknown);
}

TEST(LibreLinkUpFeed, HistoryIsDedupedSortedAndWithoutTrends)
{
    const Date received = utc(2024, 1, 15, 10);
    // Only two of the six survive: 111 replaces 110 as the later entry for the same time, and the
    // zero value, the missing value and the unreadable date are dropped.
    std::vector<MeasurementDTO> entries{
        entry(stamp(received - 120), std::nullopt, 110), entry(stamp(received - 240), std::nullopt, 100),
        entry(stamp(received - 120), std::nullopt, 111), entry(stamp(received - 180), std::nullopt, 0),
        entry(stamp(received - 180), std::nullopt, std::nullopt), entry("not a date", std::nullopt, 105)};
    entries[0].trendArrow = 3;
    const auto feed = makeFeed(graphOf("p", entries, std::nullopt), "p", received, std::nullopt, utcReader(), utcReader());
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->history, (std::vector<GlucoseReading>{{.date = received - 240, .mgdL = 100}, {.date = received - 120, .mgdL = 111}}));
}

TEST(LibreLinkUpFeed, TheConnectionMeasurementIsDatedWithTheGraph)
{
    // The latest measurement has only a local time; the graph's entries give the offset.
    const Date received = utc(2024, 1, 15, 10);
    const std::vector<MeasurementDTO> entries{entry("1/15/2024 9:50:00", "1/15/2024 11:50:00", 100)};
    // The latest measurement is dated in one batch with the graph entries, so it can borrow their
    // offset: 11:55 minus two hours is 9:55. Dated on its own it would be read in the Berlin zone
    // and come out an hour later.
    const auto feed = makeFeed(graphOf("p", entries, entry(std::nullopt, "1/15/2024 11:55:00", 104)), "p",
        received, std::nullopt, utcReader(), berlinReader());
    ASSERT_TRUE(feed);
    ASSERT_TRUE(feed->current);
    EXPECT_EQ(feed->current->date, utc(2024, 1, 15, 9, 55)); // +2 h from the graph, not Berlin's +1 h
}

TEST(LibreLinkUpFeed, GraphFixtureMapsToAFeed)
{
    const auto envelope = readEnvelope<GraphPayload>(WireFixtures::body("graph.json"));
    ASSERT_TRUE(envelope);
    const Date received = utc(2023, 12, 17, 9, 6);
    // The receipt time is one minute after the newest reading and the server date two seconds
    // earlier, so nothing comes near the future limit.
    const auto feed = makeFeed(envelope->data, "7A9F0B52-9D2E-11EE-8C90-0242AC120002", received,
        received - 2, utcReader(), berlinReader());
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->patient.id, "7A9F0B52-9D2E-11EE-8C90-0242AC120002");
    EXPECT_EQ(feed->patient.displayName(), "Anna Example");
    EXPECT_EQ(feed->patient.accountUnit, corla::GlucoseUnit::mgdL);
    ASSERT_TRUE(feed->patient.sensor);
    EXPECT_EQ(feed->patient.sensor->serialNumber, "0M0008B8CX");
    EXPECT_EQ(feed->current, (GlucoseReading{.date = utc(2023, 12, 17, 9, 5), .mgdL = 115, .trend = corla::TrendArrow::stable}));
    // The current reading of 9:05 is not added to the history, which ends at 9:00.
    EXPECT_EQ(feed->history, (std::vector<GlucoseReading>{{.date = utc(2023, 12, 17, 8, 50), .mgdL = 108},
                                 {.date = utc(2023, 12, 17, 8, 55), .mgdL = 111}, {.date = utc(2023, 12, 17, 9, 0), .mgdL = 113}}));
}

} // namespace
