/*
 * Checks how JSON response bodies turn into typed values, from a single member up to whole
 * answers. The first tests call the lenient readers on one-member objects, the next ones read
 * ResponseHead and readEnvelope results from literal bodies and stored fixtures, and the last ones
 * compare both with what nlohmann's parser gives for the same text. Many tests are tables of input
 * and expected result whose failure message prints the input, so a new rule is usually one more
 * row. An expected std::nullopt stands for absent and unreadable values alike. LoginBody is the
 * one type tested in the writing direction.
 */
#include "LibreLinkUp/Wire/WireReaders.h"
#include "LibreLinkUp/Wire/WireTypes.h"

#include "WireFixtures.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

using namespace LibreLinkUp;
using namespace LibreLinkUp::Wire;
using nlohmann::json;
using Action = LibreLinkUpAccountAction;

namespace {

// Reads member "v" of {"v": <value>} with each reader.
struct Read {
    // The argument is pasted in as raw JSON, so a JSON string brings its own quotes: R"("12")"
    // gives {"v":"12"}, while 12 gives {"v":12}. Text that is not valid JSON makes json::parse
    // throw, which fails the test that built the object.
    explicit Read(const char* valueJSON)
        : object(json::parse(std::string(R"({"v":)") + valueJSON + "}"))
    {
    }
    std::optional<std::string> string() const { return lenientString(object, "v"); }
    std::optional<double> number() const { return lenientDouble(object, "v"); }
    std::optional<std::int64_t> integer() const { return lenientInt(object, "v"); }
    std::optional<bool> boolean() const { return lenientBool(object, "v"); }
    json object;
};

TEST(LibreLinkUpWireReaders, MissingAndNullAreAbsentInEveryReader)
{
    // A null member and a missing one pass through the same four checks, because callers must not
    // be able to tell them apart.
    for (const json& object : {json::parse(R"({"v":null})"), json::parse("{}")}) {
        EXPECT_EQ(lenientString(object, "v"), std::nullopt);
        EXPECT_EQ(lenientDouble(object, "v"), std::nullopt);
        EXPECT_EQ(lenientInt(object, "v"), std::nullopt);
        EXPECT_EQ(lenientBool(object, "v"), std::nullopt);
    }
    // Member names match exactly, letter case included.
    EXPECT_EQ(lenientString(json::parse(R"({"V":"x"})"), "v"), std::nullopt);
}

// Text comes through unchanged, the empty one included, and integers are written out in decimal as
// far as a signed 64-bit integer reaches: 9223372036854775807 is kept, one more is absent.
// Fractions, booleans, objects and arrays do not become text.
TEST(LibreLinkUpWireReaders, LenientString)
{
    using S = std::optional<std::string>;
    const struct {
        const char* value;
        S expected;
    } cases[] = {
        {R"("abc")", "abc"}, {R"("")", ""}, {"42", "42"}, {"-7", "-7"},
        {"9223372036854775807", "9223372036854775807"}, {"9223372036854775808", std::nullopt},
        {"4.5", std::nullopt}, {"true", std::nullopt}, {"{}", std::nullopt}, {"[1]", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Read(c.value).string(), c.expected) << c.value;
}

// A string counts as a number when the whole of it, less surrounding spaces, parses to a finite
// double. "0x1p3" is 1 times 2 to the power 3, so 8; "1e999" overflows and "12abc" has a tail, so
// both are absent.
TEST(LibreLinkUpWireReaders, LenientDouble)
{
    using D = std::optional<double>;
    // The no-break space literal is split in two because a C++ hex escape takes all hex digits
    // that follow: unsplit, \xA05 would be a single escape too large for a char. In the embedded
    // NUL row the JSON escape takes exactly four digits, so the text is 1, NUL, 2, and a reader
    // that stopped at the NUL would wrongly give 1.
    const struct {
        const char* value;
        D expected;
    } cases[] = {
        {"12.5", 12.5}, {"-3", -3.0}, {R"("  98.6 ")", 98.6}, {"\"\\t7\"", 7.0},
        {"\"\xC2\xA0" "5\"", 5.0},              // no-break space is a space separator
        {R"("0x1p3")", 8.0},                     // C hexadecimal floating text
        {R"("1e1")", 10.0}, {R"("+4")", 4.0},
        {R"("98\n")", std::nullopt},            // a line break is not stripped
        {R"("\n98")", std::nullopt},
        {R"("inf")", std::nullopt}, {R"("nan")", std::nullopt}, {R"("1e999")", std::nullopt},
        {R"("")", std::nullopt}, {R"("  ")", std::nullopt}, {R"("12abc")", std::nullopt},
        {R"("1,5")", std::nullopt}, {"\"1\\u00002\"", std::nullopt}, // embedded NUL
        {"true", std::nullopt}, {"[]", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Read(c.value).number(), c.expected) << c.value;
}

// A JSON number may use the signed 64-bit range and may be written 12.0, as long as nothing is
// left after the point. Text has a narrower range: 3000000000 is read as a number but not as a
// string, and "-2147483647" is the lowest text accepted here, with "-2147483648" already absent.
TEST(LibreLinkUpWireReaders, LenientInt)
{
    using I = std::optional<std::int64_t>;
    const struct {
        const char* value;
        I expected;
    } cases[] = {
        {"12", 12}, {R"("12")", 12}, {R"(" 12 ")", 12}, {R"("12.0")", 12}, {R"("1e1")", 10},
        {"12.0", 12}, {"12.5", std::nullopt}, {R"("abc")", std::nullopt},
        {"3000000000", 3'000'000'000}, {R"("3000000000")", std::nullopt},
        {R"("-2147483648")", std::nullopt}, {R"("-2147483647")", -2'147'483'647},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"18446744073709551615", std::nullopt}, {"1e300", std::nullopt}, {"false", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Read(c.value).integer(), c.expected) << c.value;
}

TEST(LibreLinkUpWireReaders, LenientBool)
{
    using B = std::optional<bool>;
    const struct {
        const char* value;
        B expected;
    } cases[] = {
        {"true", true}, {"false", false}, {R"("true")", true}, {R"("TRUE")", true}, {R"("1")", true},
        {"1", true}, {"0", false}, {R"("False")", false}, {R"("0")", false},
        {R"("yes")", std::nullopt}, {"2", std::nullopt}, {R"(" true")", std::nullopt},
        {"1.0", std::nullopt}, {"{}", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Read(c.value).boolean(), c.expected) << c.value;
}

TEST(LibreLinkUpResponseHead, OnlyJSONObjectsGiveAHead)
{
    // Refused are empty and cut-off text, valid JSON of another kind than an object, and two
    // objects in a row, which a reader that stopped after the first value would let through.
    for (const char* noHead : {"", "not json", "[]", R"("text")", "42", "null", "{\"a\":", "{} {}"})
        EXPECT_EQ(ResponseHead::read(noHead), std::nullopt) << noHead;
    // An empty object is still a head, with its fields at their defaults. The second body shows
    // that a status nested in an unknown member is not picked up.
    EXPECT_EQ(ResponseHead::read("{}"), ResponseHead{});
    EXPECT_EQ(ResponseHead::read(R"({"unknown": {"status": 2}})"), ResponseHead{});
}

// The message inside "error" wins over the outer one. The outer one steps in when "error" is not
// an object, has no message or has a null one, so {"error":{},"message":"outer"} gives "outer".
// Both members follow the lenient readers: status "2" is 2, message 17 is "17".
TEST(LibreLinkUpResponseHead, ReadsStatusAndErrorMessage)
{
    const struct {
        const char* body;
        std::optional<std::int64_t> status;
        std::optional<std::string> message;
    } cases[] = {
        {R"({"status":"2"})", 2, std::nullopt},
        {R"({"status":2.5})", std::nullopt, std::nullopt},
        {R"({"status":true})", std::nullopt, std::nullopt},
        {R"({"status":{}})", std::nullopt, std::nullopt},
        {R"({"status":3000000000})", 3'000'000'000, std::nullopt},
        {R"({"error":{"message":"inner"},"message":"outer"})", std::nullopt, "inner"},
        {R"({"error":{},"message":"outer"})", std::nullopt, "outer"},
        {R"({"error":"text","message":"outer"})", std::nullopt, "outer"},
        {R"({"error":{"message":null},"message":"outer"})", std::nullopt, "outer"},
        {R"({"message":17})", std::nullopt, "17"},
    };
    for (const auto& c : cases) {
        const auto head = ResponseHead::read(c.body);
        // The assertion must come before the two reads through the optional. It leaves the test
        // function on failure, so the rows after a failing one are not run.
        ASSERT_TRUE(head) << c.body;
        EXPECT_EQ(head->status, c.status) << c.body;
        EXPECT_EQ(head->errorMessage, c.message) << c.body;
    }
}

// The value counts at data.data.lockout and nowhere else: the same member one level up is ignored,
// as is one inside an array. Zero and negative values become absent, so a lockout that is present
// is greater than zero.
TEST(LibreLinkUpResponseHead, LockoutIsReadOnlyFromTheInnerDataAndWhenPositive)
{
    const struct {
        const char* body;
        std::optional<double> lockout;
    } cases[] = {
        {R"({"data":{"lockout":300}})", std::nullopt},
        {R"({"data":{"data":{"lockout":300}}})", 300.0},
        {R"({"data":{"data":{"lockout":"120"}}})", 120.0},
        {R"({"data":{"data":{"lockout":0}}})", std::nullopt},
        {R"({"data":{"data":{"lockout":-5}}})", std::nullopt},
        {R"({"data":{"data":[{"lockout":5}]}})", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResponseHead::read(c.body)->lockout, c.lockout) << c.body;
}

// The step may be an object with a type or a bare value, and must sit under "data". A step that is
// not null gives an action even when it is not understood: 42 becomes unknown("42") and keeps its
// text, {} and [] become unknown() without any. Null or missing gives no action.
TEST(LibreLinkUpResponseHead, AccountActionFromTheStep)
{
    const struct {
        const char* body;
        std::optional<Action> action;
    } cases[] = {
        {R"({"data":{"step":{"type":"pp"}}})", Action::acceptPrivacyPolicy()},
        {R"({"data":{"step":"verifyEmail"}})", Action::verifyEmail()},
        {R"({"data":{"step":42}})", Action::unknown("42")},
        {R"({"data":{"step":{}}})", Action::unknown()},
        {R"({"data":{"step":[]}})", Action::unknown()},
        {R"({"data":{"step":null}})", std::nullopt},
        {R"({"data":{}})", std::nullopt},
        {R"({"step":{"type":"tou"}})", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResponseHead::read(c.body)->accountAction, c.action) << c.body;
}

TEST(LibreLinkUpResponseHead, ADataArrayOrABadTicketLeavesTheRestAlone)
{
    // The element holds a step and a minimumVersion on purpose: members of a list's elements must
    // not be mistaken for those of the answer itself.
    const auto people = ResponseHead::read(R"({"status":0,"data":[{"step":"tou","minimumVersion":"9"}]})");
    ASSERT_TRUE(people);
    EXPECT_EQ(people->status, 0);
    EXPECT_EQ(people->minimumVersion, std::nullopt);
    EXPECT_EQ(people->lockout, std::nullopt);
    EXPECT_EQ(people->accountAction, std::nullopt);

    // A ticket of the wrong kind is dropped on its own; status and message beside it are still
    // read.
    const auto badTicket = ResponseHead::read(R"({"status":0,"ticket":"abc","message":"m"})");
    EXPECT_EQ(badTicket->ticket, std::nullopt);
    EXPECT_EQ(badTicket->status, 0);
    EXPECT_EQ(badTicket->errorMessage, "m");

    // An empty ticket object is a ticket with nothing set, which is not the same as having no
    // ticket.
    const auto emptyTicket = ResponseHead::read(R"({"ticket":{}})");
    EXPECT_EQ(emptyTicket->ticket, TicketDTO{});
}

TEST(LibreLinkUpResponseHead, ReadsEveryErrorFixture)
{
    using WireFixtures::body;
    const auto status2 = ResponseHead::read(body("error-status-2.json"));
    EXPECT_EQ(status2->status, 2);
    EXPECT_EQ(status2->errorMessage, "notAuthenticated");
    EXPECT_EQ(status2->lockout, std::nullopt);

    const auto status4 = ResponseHead::read(body("error-status-4.json"));
    EXPECT_EQ(status4->status, 4);
    EXPECT_EQ(status4->accountAction, std::nullopt); // no step: the client decides

    const auto status429 = ResponseHead::read(body("error-status-429.json"));
    EXPECT_EQ(status429->status, 429);
    EXPECT_EQ(status429->lockout, 300.0);

    const auto status920 = ResponseHead::read(body("error-status-920.json"));
    EXPECT_EQ(status920->status, 920);
    EXPECT_EQ(status920->minimumVersion, "4.16.0");
    EXPECT_EQ(status920->errorMessage, "app version not supported");

    // The status is 2 here as in error-status-2.json, but this body also carries a lockout, so the
    // status alone does not tell the two answers apart.
    const auto lockout = ResponseHead::read(body("lockout.json"));
    EXPECT_EQ(lockout->status, 2);
    EXPECT_EQ(lockout->lockout, 120.0);

    // Status 4 again, this time with a step: the action comes from the step and not from the
    // status, which is why error-status-4.json gives none.
    const auto step = ResponseHead::read(body("account-step.json"));
    EXPECT_EQ(step->status, 4);
    EXPECT_EQ(step->accountAction, Action::acceptTermsOfUse());

    // A data answer can bring a ticket too, and the head reads it although "data" is a list. The
    // expiry is in seconds and the duration in milliseconds: 15'552'000'000 ms are 180 days.
    const auto people = ResponseHead::read(body("connections.json"));
    ASSERT_TRUE(people->ticket);
    EXPECT_EQ(people->ticket->token, "eyJhbGciOiJIUzI1NiJ9.e30.cmVuZXdlZA");
    EXPECT_EQ(people->ticket->expires, 1'715'552'100.0);
    EXPECT_EQ(people->ticket->duration, 15'552'000'000.0);
}

// The envelope is refused as a whole unless the text parses and "data" is of the kind the payload
// needs: an object for LoginPayload and GraphPayload, an array for LossyArray. Leniency starts
// only inside "data".
TEST(LibreLinkUpEnvelope, TheOuterShapeIsStrict)
{
    for (const char* body : {"", "[]", "{}", R"({"data":null})", R"({"data":[]})", R"({"data":"x"})",
             R"({"status":0})", "{\"data\":{}"}) {
        EXPECT_FALSE(readEnvelope<LoginPayload>(body).has_value()) << body;
        EXPECT_FALSE(readEnvelope<GraphPayload>(body).has_value()) << body;
    }
    // For a list the empty object, accepted by the other payloads, is the wrong kind, and a string
    // that merely contains brackets is not an array.
    for (const char* body : {"{}", R"({"data":null})", R"({"data":{}})", R"({"data":"[]"})"})
        EXPECT_FALSE(readEnvelope<LossyArray<ConnectionDTO>>(body).has_value()) << body;

    // Other top-level members are none of the envelope's business.
    const auto empty = readEnvelope<GraphPayload>(R"({"status":"odd","ticket":5,"data":{}})");
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->data, GraphPayload{});
}

// Both answers to a sign-in share one payload type. A redirect names a region and has no ticket; a
// completed sign-in has a user and a ticket and leaves the redirect flag false.
TEST(LibreLinkUpEnvelope, SignInAnswers)
{
    const auto redirect = readEnvelope<LoginPayload>(WireFixtures::body("login-redirect.json"));
    ASSERT_TRUE(redirect.has_value());
    EXPECT_TRUE(redirect->data.redirect);
    EXPECT_EQ(redirect->data.region, "eu");
    EXPECT_EQ(redirect->data.ticket, std::nullopt);

    const auto signedIn = readEnvelope<LoginPayload>(WireFixtures::body("login-ticket.json"));
    ASSERT_TRUE(signedIn.has_value());
    EXPECT_FALSE(signedIn->data.redirect);
    EXPECT_EQ(signedIn->data.userID, "4f1c2e7a-90b3-11ee-b9d1-0242ac120002");
    // The parentheses around the braced value are needed: the preprocessor does not group by
    // braces and would split the initializer at its commas into extra macro arguments.
    EXPECT_EQ(signedIn->data.ticket, (TicketDTO{.token = "eyJhbGciOiJIUzI1NiJ9.e30.c2lnbmF0dXJl",
                                         .expires = 1'715'552'000.0, .duration = 15'552'000'000.0}));

    // A user that is plain text and a ticket that is an array cost only their own fields; the
    // envelope still holds.
    const auto userNotObject = readEnvelope<LoginPayload>(R"({"data":{"user":"u1","authTicket":[]}})");
    ASSERT_TRUE(userNotObject.has_value());
    EXPECT_EQ(userNotObject->data.userID, std::nullopt);
    EXPECT_EQ(userNotObject->data.ticket, std::nullopt);
    // A numeric id is taken as text, by the same rule as in the string reader.
    EXPECT_EQ(readEnvelope<LoginPayload>(R"({"data":{"user":{"id":12345}}})")->data.userID, "12345");
}

// The flag is a plain bool, so whatever the boolean reader finds absent, such as "yes", 2 or null,
// ends up as false, just like a missing member.
TEST(LibreLinkUpEnvelope, RedirectFlag)
{
    const struct {
        const char* value;
        bool redirect;
    } cases[] = {
        {"true", true}, {R"("true")", true}, {R"("TRUE")", true}, {R"("1")", true}, {"1", true},
        {R"("yes")", false}, {"2", false}, {"null", false}, {"false", false},
    };
    for (const auto& c : cases) {
        const std::string body = std::string(R"({"data":{"redirect":)") + c.value + "}}";
        EXPECT_EQ(readEnvelope<LoginPayload>(body)->data.redirect, c.redirect) << c.value;
    }
    EXPECT_FALSE(readEnvelope<LoginPayload>(R"({"data":{}})")->data.redirect);
}

TEST(LibreLinkUpEnvelope, PeopleListDropsOnlyUnreadableElements)
{
    // Of the six elements the number, the null, the text and the nested array are dropped, and the
    // two objects move up to positions 0 and 1 in their old order. An object without a single
    // known member is kept as a default ConnectionDTO, so being in the list does not mean having a
    // patientID.
    const auto list = readEnvelope<LossyArray<ConnectionDTO>>(
        R"({"data":[1, null, "x", {"patientId":"p1","uom":"0"}, {"nothing":"known"}, [{}]]})");
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->data.elements.size(), 2u);
    EXPECT_EQ(list->data.elements[0].patientID, "p1");
    EXPECT_EQ(list->data.elements[0].uom, 0);
    EXPECT_EQ(list->data.elements[1], ConnectionDTO{});

    const auto fixture = readEnvelope<LossyArray<ConnectionDTO>>(WireFixtures::body("connections.json"));
    ASSERT_TRUE(fixture.has_value());
    ASSERT_EQ(fixture->data.elements.size(), 2u);
    // The spaces around the first name are expected to survive, so whoever shows the name has to
    // trim it.
    const ConnectionDTO& anna = fixture->data.elements[0];
    EXPECT_EQ(anna.patientID, "7a9f0b52-9d2e-11ee-8c90-0242ac120002");
    EXPECT_EQ(anna.firstName, " Anna ");
    EXPECT_EQ(anna.sensor, (SensorDTO{.serialNumber = "0M0008B8CX", .activation = 1'702'800'000.0, .warmupMinutes = 60.0}));
    ASSERT_TRUE(anna.glucoseMeasurement);
    EXPECT_EQ(anna.glucoseMeasurement->factoryTimestamp, "12/17/2023 9:05:00 AM");
    EXPECT_EQ(anna.glucoseMeasurement->valueInMgPerDl, 115.0);
    EXPECT_EQ(anna.glucoseMeasurement->trendArrow, 3);
    EXPECT_EQ(fixture->data.elements[1].sensor->activation, 1'702'900'000.0); // sent as text
}

TEST(LibreLinkUpEnvelope, GraphListsAreLenient)
{
    // A list of the wrong kind, a null one and a missing one all read as empty and leave the
    // envelope valid, in contrast to "data" itself.
    for (const char* lists : {R"("graphData":{},"activeSensors":{})", R"("graphData":null,"activeSensors":null)", ""}) {
        const std::string body = std::string(R"({"data":{)") + lists + "}}";
        const auto graph = readEnvelope<GraphPayload>(body);
        ASSERT_TRUE(graph.has_value()) << body;
        EXPECT_TRUE(graph->data.graphData.empty());
        EXPECT_TRUE(graph->data.activeSensors.empty());
    }
    // Elements that are not objects go, but an object with an unreadable value stays with that
    // value absent. So five graph entries become three: " 100 " is 100, "100\n" is absent because
    // a line break is not stripped, and "0x1p7" is 128. The sensor list keeps {"sensor":null} and
    // drops "s".
    const auto mixed = readEnvelope<GraphPayload>(
        R"({"data":{"connection":"x","graphData":[{"ValueInMgPerDl":" 100 "},5,{"ValueInMgPerDl":"100\n"},null,{"ValueInMgPerDl":"0x1p7"}],
            "activeSensors":[{"sensor":null},{"sensor":{"sn":"S"}},"s"]}})");
    ASSERT_TRUE(mixed.has_value());
    EXPECT_EQ(mixed->data.connection, std::nullopt);
    ASSERT_EQ(mixed->data.graphData.size(), 3u);
    EXPECT_EQ(mixed->data.graphData[0].valueInMgPerDl, 100.0);
    EXPECT_EQ(mixed->data.graphData[1].valueInMgPerDl, std::nullopt);
    EXPECT_EQ(mixed->data.graphData[2].valueInMgPerDl, 128.0);
    ASSERT_EQ(mixed->data.activeSensors.size(), 2u);
    EXPECT_EQ(mixed->data.activeSensors[0].sensor, std::nullopt);
    EXPECT_EQ(mixed->data.activeSensors[1].sensor->serialNumber, "S");

    const auto fixture = readEnvelope<GraphPayload>(WireFixtures::body("graph.json"));
    ASSERT_TRUE(fixture.has_value());
    EXPECT_EQ(fixture->data.graphData.size(), 3u);
    EXPECT_EQ(fixture->data.activeSensors.size(), 1u);
    ASSERT_TRUE(fixture->data.connection);
    EXPECT_EQ(fixture->data.connection->targetHigh, 180.0);
}

// Time stamps are kept inside the value up to a length and on the heap beyond it; a text
// on either side of that edge, copied or moved, must come out whole.
TEST(LibreLinkUpEnvelope, TimeStampsOfAnyLengthAreKeptWhole)
{
    // The lengths cover the empty text, the last one that fits inside the value, the first one
    // that does not, and one far beyond.
    for (const std::size_t length : {std::size_t{0}, std::size_t{22}, WireText::inlineCapacity,
             WireText::inlineCapacity + 1, std::size_t{300}}) {
        SCOPED_TRACE(length);
        std::string stamp;
        // The letters run from a to z and start over, so a lost, doubled or shifted character
        // shows up in the comparison, which a run of equal letters would hide.
        for (std::size_t i = 0; i < length; ++i)
            stamp.push_back(static_cast<char>('a' + i % 26));
        const auto graph = readEnvelope<GraphPayload>(
            R"({"data":{"graphData":[{"FactoryTimestamp":")" + stamp + R"(","Timestamp":12345678901234567}]}})");
        ASSERT_TRUE(graph);
        ASSERT_EQ(graph->data.graphData.size(), 1u);
        const MeasurementDTO& read = graph->data.graphData[0];
        EXPECT_EQ(read.factoryTimestamp, stamp);
        EXPECT_EQ(read.timestamp, "12345678901234567");

        MeasurementDTO copy = read;
        EXPECT_EQ(copy, read);
        const MeasurementDTO moved = std::move(copy);
        EXPECT_EQ(moved.factoryTimestamp, stamp);
        // The target has just been moved from, so this also checks that such a value can be
        // assigned again and ends up with the full text.
        copy = moved;
        EXPECT_EQ(copy.factoryTimestamp->view(), stamp);
        EXPECT_EQ(WireText(std::string(stamp)), stamp);
    }
}

TEST(LibreLinkUpLoginBody, WritesExactlyEmailThenPassword)
{
    const LoginBody body{.email = "carer@example.org", .password = "p\"w\\ \xC3\xBC"};
    const std::string encoded = body.encode();
    EXPECT_EQ(encoded, R"({"email":"carer@example.org","password":"p\"w\\ )" "\xC3\xBC" R"("})");
    // Reading the body back shows that the escapes restore the original password and that no third
    // member was written.
    const json parsed = json::parse(encoded);
    EXPECT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed.at("password"), body.password);
}

} // namespace

namespace {

// Every body is parsed by simdjson and, where simdjson refuses it, by nlohmann; the results
// must be those nlohmann alone gave. These are the edges where the two parsers differ.
TEST(LibreLinkUpWireBody, ReadsEveryBodyAsTheStandardParserDoes)
{
    using nlohmann::json;
    // Several values sit right at a limit: 9223372036854775807 and 18446744073709551615 are the
    // largest signed and unsigned 64-bit integers, each followed by its successor, and
    // -9223372036854775809 is one below the smallest signed one. 1e-400 is too small for a double,
    // and -0 differs from 0 only by its sign.
    const char* values[] = {
        "12", "-12", "-0", "0.0", "-0.0", "12.5", "1e2", "5.0", "3000000000", "9223372036854775807",
        "9223372036854775808", "18446744073709551615", "18446744073709551616", "-9223372036854775809",
        "1e308", "1e-400", R"("12")", R"(" 12 ")", R"("1e1")", R"("0x1p3")", R"("abc")", R"("")",
        R"("\u00fc\u0000x")", "true", "false", "null", "[]", "{}", R"("TRUE")", R"("1")",
    };
    for (const char* v : values) {
        SCOPED_TRACE(v);
        const std::string value(v);
        // The reference: the same text parsed by nlohmann alone and read through the readers
        // tested above.
        const json member = json::parse(R"({"v":)" + value + "}");
        // One body takes the value through three readers at once: patientId as text, targetLow as
        // a double and uom as an integer.
        const std::string graph = R"({"data":{"connection":{"patientId":)" + value + R"(,"targetLow":)" + value
            + R"(,"uom":)" + value + "}}}";
        const auto envelope = readEnvelope<GraphPayload>(graph);
        ASSERT_TRUE(envelope);
        ASSERT_TRUE(envelope->data.connection);
        EXPECT_EQ(envelope->data.connection->patientID, lenientString(member, "v"));
        EXPECT_EQ(envelope->data.connection->targetLow, lenientDouble(member, "v"));
        EXPECT_EQ(envelope->data.connection->uom, lenientInt(member, "v"));
        // Time stamps have a text type of their own, so they are compared separately from
        // patientId.
        const auto entries = readEnvelope<GraphPayload>(R"({"data":{"graphData":[{"Timestamp":)" + value + "}]}}");
        ASSERT_TRUE(entries);
        ASSERT_EQ(entries->data.graphData.size(), 1u);
        EXPECT_EQ(entries->data.graphData[0].timestamp, lenientString(member, "v"));
        const auto login = readEnvelope<LoginPayload>(R"({"data":{"redirect":)" + value + "}}");
        ASSERT_TRUE(login);
        EXPECT_EQ(login->data.redirect, lenientBool(member, "v").value_or(false));
    }
}

TEST(LibreLinkUpWireBody, EdgesOfTheTextItself)
{
    // The body is a std::string and not a C string because some rows contain a NUL byte, at which
    // a C string would end.
    struct Case {
        const char* name;
        std::string body;
        std::optional<std::int64_t> status; // absent: no head
    };
    // The two oversized numbers differ: nlohmann keeps an integer beyond 64 bits as a double, so
    // the head survives without a status, while 1e400 fits no double and the whole body is
    // refused.
    const Case cases[] = {
        {"a repeated member: the last one counts", R"({"status":2,"status":4})", 4},
        {"a repeated object replaces the first whole", R"({"data":{"x":1},"status":1,"status":null})", std::nullopt},
        {"a NUL byte ends the text", std::string(R"({"status":2})") + '\0' + "trailing", 2},
        {"a NUL byte inside the object", std::string(R"({"status":2)") + '\0' + "}", std::nullopt},
        {"a byte-order mark is skipped", "\xEF\xBB\xBF" R"({"status":2})", 2},
        {"an integer beyond 64 bits", R"({"status":18446744073709551616,"message":"m"})", std::nullopt},
        {"an exponent beyond a double", R"({"status":1e400})", std::nullopt},
        {"a lone surrogate", R"({"status":2,"message":"\ud800"})", std::nullopt},
        {"nested deeper than simdjson goes", R"({"status":3,"x":)" + std::string(2000, '[') + std::string(2000, ']') + "}",
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto head = ResponseHead::read(c.body);
        // With exceptions switched off, a refused text gives a discarded value, which the next
        // check counts as no head.
        const json reference = json::parse(c.body.begin(), c.body.end(), nullptr, false);
        // Whether there is a head is checked against the reference and not against the row's
        // status, since a body can have a head and still no readable status.
        EXPECT_EQ(head.has_value(), !reference.is_discarded() && reference.is_object());
        if (head) {
            EXPECT_EQ(head->status, c.status);
            EXPECT_EQ(head->status, lenientInt(reference, "status"));
        }
    }
    // A repeated list: the last one is the list.
    const auto graph = readEnvelope<GraphPayload>(
        R"({"data":{"graphData":[{"ValueInMgPerDl":1}],"graphData":[{"ValueInMgPerDl":2},{"ValueInMgPerDl":3}]}})");
    ASSERT_TRUE(graph);
    // Joining the two lists would give three entries, starting with 1.
    ASSERT_EQ(graph->data.graphData.size(), 2u);
    EXPECT_EQ(graph->data.graphData[0].valueInMgPerDl, 2.0);
}

} // namespace
