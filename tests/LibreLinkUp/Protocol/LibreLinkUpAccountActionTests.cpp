/*
 * Checks how a step name sent by the service becomes an account action, and how much of that name
 * the user and the log get to see. fromStepType trims the name and matches it against the known
 * steps, or falls back to unknown, which carries the cleaned name along. Titles and suggestions
 * come from Qt's translation lookup, while logName passes the name through a character filter. The
 * last test covers logSummary, which reduces a CorlaError to a short phrase. The tests share no
 * data, but one installs a translator on the application and removes it again.
 */
#include "LibreLinkUp/Protocol/CorlaErrorLogSummary.h"
#include "LibreLinkUp/Protocol/LibreLinkUpAccountAction.h"
#include "LibreLinkUp/Protocol/LibreLinkUpServer.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

using namespace LibreLinkUp;
using Action = LibreLinkUpAccountAction;

namespace {

TEST(LibreLinkUpAccountAction, StepTypesMapToActions)
{
    // Matching ignores case and surrounding white space, but nothing inside the name: the
    // underscore in "Verify_Email" makes it an unknown step. An unknown step keeps its own
    // spelling after trimming.
    const struct {
        // Optional, so that a missing step can be told from an empty one in the input. Both, like
        // a blank one, must give unknown without a step.
        std::optional<std::string> stepType;
        Action expected;
    } cases[] = {
        {" TOU ", Action::acceptTermsOfUse()},
        {"tou", Action::acceptTermsOfUse()},
        {"Tou", Action::acceptTermsOfUse()},
        {"PP", Action::acceptPrivacyPolicy()},
        {"verifyEmail", Action::verifyEmail()},
        {"VERIFYEMAIL\n", Action::verifyEmail()},
        {"Verify_Email", Action::unknown("Verify_Email")},
        {"  mfa ", Action::unknown("mfa")},
        {"   ", Action::unknown()},
        {"", Action::unknown()},
        {std::nullopt, Action::unknown()},
    };
    for (const auto& c : cases) {
        // The view points into the table's string, which outlives the call. Only the nullopt row
        // passes no view at all.
        const auto view = c.stepType ? std::optional<std::string_view>(*c.stepType) : std::nullopt;
        EXPECT_EQ(Action::fromStepType(view), c.expected) << c.stepType.value_or("<none>");
    }
}

TEST(LibreLinkUpAccountAction, LongStepsAreCutToFortyCharacters)
{
    // Trimming has to come before cutting. If the cut came first, the two leading blanks would use
    // up two of the forty places and only 8 of the B's would be left instead of 10.
    const std::string sixty = "  " + std::string(30, 'a') + std::string(30, 'B') + " ";
    const Action action = Action::fromStepType(sixty);
    ASSERT_EQ(action.kind(), Action::Kind::unknown);
    EXPECT_EQ(action.step(), std::string(30, 'a') + std::string(10, 'B'));

    // Characters, not bytes: a multi-byte letter is never split.
    std::string umlauts;
    // 45 letters of two bytes each make 90 bytes. Keeping 40 letters leaves 80 bytes, whereas a
    // cut at 40 bytes would leave only 20 letters.
    for (int i = 0; i < 45; ++i)
        umlauts += "\xC3\xBC";
    EXPECT_EQ(Action::fromStepType(umlauts).step()->size(), 80u);

    // Characters as a person sees them: a letter with its combining mark, a flag made of two
    // regional indicators and a family emoji joined by zero-width joiners each count once.
    const auto repeated = [](const std::string& unit, int times) {
        std::string text;
        for (int i = 0; i < times; ++i)
            text += unit;
        return text;
    };
    struct Case {
        const char* name;
        std::string unit;
    };
    // The units are 3, 8 and 18 bytes long and made of 2, 2 and 5 code points. Counting code
    // points would therefore keep only 8 families instead of 40.
    const Case cases[] = {
        {"e with a combining acute accent", "e\xCC\x81"},
        {"a flag", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"},
        {"a family", "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 45 units lose the last five, while exactly 40 pass unchanged, which pins the limit as
        // inclusive.
        EXPECT_EQ(Action::fromStepType(repeated(c.unit, 45)).step(), repeated(c.unit, 40));
        EXPECT_EQ(Action::fromStepType(repeated(c.unit, 40)).step(), repeated(c.unit, 40));
    }
    // A malformed byte counts as one character and is kept as it came.
    EXPECT_EQ(Action::fromStepType(std::string(39, 'a') + "\xFF" + "zz").step(), std::string(39, 'a') + "\xFF");
}

TEST(LibreLinkUpAccountAction, EqualityAndHashRespectTheStep)
{
    // Case counts here, unlike in the matching of known steps, because an unknown step is compared
    // by the text it carries.
    EXPECT_NE(Action::unknown("a"), Action::unknown("A"));
    EXPECT_NE(Action::unknown("a"), Action::unknown());
    EXPECT_EQ(Action::fromStepType("  "), Action::fromStepType(std::nullopt));
    // Five entries with one duplicate leave four. This needs equal actions to hash alike, and
    // unknown without a step to stay distinct from unknown with one.
    const std::unordered_set<Action> set{Action::acceptTermsOfUse(), Action::acceptTermsOfUse(),
        Action::unknown("a"), Action::unknown("A"), Action::unknown()};
    EXPECT_EQ(set.size(), 4u);
}

TEST(LibreLinkUpAccountAction, TitlesAndSuggestions)
{
    EXPECT_EQ(Action::acceptTermsOfUse().title(), "Accept the updated Terms of Use");
    EXPECT_EQ(Action::acceptPrivacyPolicy().title(), "Accept the updated Privacy Policy");
    EXPECT_EQ(Action::verifyEmail().title(), "Confirm your email address");
    EXPECT_EQ(Action::unknown("x").title(), "Finish a step in LibreLinkUp");
    EXPECT_EQ(Action::acceptTermsOfUse().recoverySuggestion(),
        "Open the LibreLinkUp app on your phone, accept the updated Terms of Use, then choose Try Again.");
    EXPECT_EQ(Action::acceptPrivacyPolicy().recoverySuggestion(),
        "Open the LibreLinkUp app on your phone, accept the updated Privacy Policy, then choose Try Again.");
    EXPECT_EQ(Action::verifyEmail().recoverySuggestion(),
        "Open the LibreLinkUp app on your phone and confirm your email address, then choose Try Again.");
    // The service's step name is never shown to the user.
    const Action odd = Action::unknown("secretStepName");
    // The exact comparison also proves that the step name is absent from the suggestion, so only
    // the title needs a separate check.
    EXPECT_EQ(odd.recoverySuggestion(),
        "Open the LibreLinkUp app on your phone and complete the step it shows, then choose Try Again.");
    EXPECT_FALSE(odd.title().contains("secretStepName"));
}

// Answers every lookup with a marked text and remembers what it was asked.
class RecordingTranslator : public QTranslator {
public:
    // The pointers are copied into strings, so the records don't depend on the caller's memory. Qt
    // passes a null disambiguation when a text has none, and a std::string must not be built from
    // null, hence the empty fallback. The brackets make a looked-up text differ from its source
    // text.
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int) const override
    {
        lookups.push_back({context, sourceText, disambiguation ? disambiguation : ""});
        return QStringLiteral("[%1]").arg(QString::fromUtf8(sourceText));
    }
    // A QTranslator with no file loaded counts as empty, and installTranslator returns false for
    // an empty one, so the assertion in the test below would fail without this override.
    bool isEmpty() const override { return false; }
    struct Lookup {
        std::string context, source, comment;
    };
    // Mutable because translate is const in QTranslator but has to add a record.
    mutable std::vector<Lookup> lookups;
};

TEST(LibreLinkUpAccountAction, TextsGoThroughTheTranslationTables)
{
    RecordingTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    // Both texts are fetched while the translator is installed, and in this order, because the
    // checks below read the records by index. The translator is removed before the comparisons, so
    // they can't add further lookups.
    const QString title = Action::verifyEmail().title();
    const QString server = LibreLinkUp::title(LibreLinkUpServer::russia);
    QCoreApplication::removeTranslator(&translator);

    EXPECT_EQ(title, "[Confirm your email address]");
    EXPECT_EQ(server, "[Russia]");
    ASSERT_EQ(translator.lookups.size(), 2u);
    EXPECT_EQ(translator.lookups[0].context, "LibreLinkUpAccountAction");
    EXPECT_EQ(translator.lookups[0].comment, "LibreLinkUp asks the account holder to confirm their email address in its app.");
    EXPECT_EQ(translator.lookups[1].context, "LibreLinkUpServer");
    EXPECT_EQ(translator.lookups[1].comment, "LibreLinkUp server for accounts registered in Russia.");
}

// Characters outside the allowed set are dropped, not replaced, so the remaining pieces close up:
// "mfa", "rm", "-rf" and "s" join to "mfarm-rfs". If nothing is left, the name is the same
// "unnamed" as for a missing step.
TEST(LibreLinkUpAccountAction, LogNamesAreShortAndSafe)
{
    EXPECT_EQ(Action::acceptTermsOfUse().logName(), "tou");
    EXPECT_EQ(Action::acceptPrivacyPolicy().logName(), "pp");
    EXPECT_EQ(Action::verifyEmail().logName(), "verifyEmail");
    EXPECT_EQ(Action::unknown().logName(), "unnamed");
    EXPECT_EQ(Action::unknown("Verify_Email-2.0").logName(), "Verify_Email-2.0");
    // Whatever the service sends, the log gets only [A-Za-z0-9_.-].
    EXPECT_EQ(Action::unknown("mfa; rm -rf /\n%s\xC3\xBC").logName(), "mfarm-rfs");
    EXPECT_EQ(Action::unknown("\xC3\xBC !").logName(), "unnamed");
}

TEST(LibreLinkUpLogSummary, NamesTheKindAndAtMostANumberOrVersion)
{
    using E = corla::CorlaError;
    // Free text inside an error, such as a host, a server message or a decoding detail, must not
    // reach the summary, since it can hold personal data. Waiting times are rounded up to whole
    // seconds, so 0.2 gives 1 and 59.000001 gives 60, and the logged time is not shorter than the
    // real one. A version is printed only if it looks like one; otherwise it counts as unknown.
    const struct {
        E error;
        std::string expected;
    } cases[] = {
        {E::rateLimited(std::nullopt), "rate limited"},
        {E::rateLimited(0.2), "rate limited for 1 s"},
        {E::rateLimited(60), "rate limited for 60 s"},
        {E::rateLimited(59.000001), "rate limited for 60 s"},
        {E::network("host api.libreview.io not found"), "network unavailable"},
        {E::server(429, "Too many requests from carer@example.org"), "server status 429"},
        {E::server(-1, std::nullopt), "server status -1"},
        {E::unsupportedAppVersion(std::nullopt), "version refused, minimum unknown"},
        {E::unsupportedAppVersion("4.16.0"), "version refused, minimum 4.16.0"},
        {E::unsupportedAppVersion("4.16 <script>"), "version refused, minimum unknown"},
        {E::decoding("Jane Doe's graph"), "unreadable response"},
        {E::missingCredentials(), "no saved sign-in"},
        {E::invalidCredentials(), "credentials refused"},
        {E::termsAcceptanceRequired(), "account action required"},
        {E::noConnectedPatients(), "nobody sharing"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(logSummary(c.error), c.expected);
}

} // namespace
