/*
 * Exercises the client's sign-in, ticket and back-off rules against the loopback peer. Responses
 * are queued per path or given by a handler, the client's tasks run on the event loop, and the
 * tests then compare the result and often the number of requests the peer saw, since many rules
 * are about requests that must not be sent. The waits these rules impose are measured on the
 * virtual clock, which a test advances by hand. A sign-in guard can be shared between clients, so
 * a test that needs an unburdened client gives it a fresh guard.
 */
#include "LibreLinkUp/Client/LibreLinkUpClient.h"

#include "LibreLinkUp/Protocol/AccountIDDigest.h"
#include "LibreLinkUp/Protocol/LibreLinkUpHosts.h"
#include "LibreLinkUp/Client/LibreLinkUpSession.h"
#include "LibreLinkUp/Client/ClientFixture.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <set>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace std::chrono_literals;
using corla::CorlaError;
using namespace LibreLinkUp;
using namespace LibreLinkUp::Testing;

namespace {

TEST_F(ClientTest, SignsInOnceAndFetchesPeopleAndGraphWithTheServiceHeadersInOrder)
{
    auto client = makeClient();
    EXPECT_TRUE(client->needsSignIn());
    auto people = run(client->connections());
    ASSERT_TRUE(people) << "people";
    ASSERT_EQ(people->size(), 1u);
    EXPECT_EQ((*people)[0].id, "patient-1");
    auto feed = run(client->graph("patient-1"));
    ASSERT_TRUE(feed) << "graph";
    EXPECT_EQ(feed->patient.id, "patient-1");
    EXPECT_TRUE(feed->current.has_value());

    // The three requests are the sign-in, the people list and the graph: the ticket obtained for
    // the first call serves the second, so signing in costs one POST.
    EXPECT_EQ(peer.signInCount(), 1);
    EXPECT_TRUE(client->isSignedIn());
    ASSERT_EQ(peer.requests().size(), 3u);
    const PeerRequest& signIn = peer.requests()[0];
    EXPECT_EQ(signIn.host, "api.libreview.io");
    EXPECT_EQ(signIn.body, R"({"email":"follower@example.com","password":"correct horse"})");
    const PeerRequest& graph = peer.requests()[2];
    EXPECT_EQ(graph.path, "/llu/connections/patient-1/graph");
    const std::vector<std::pair<QByteArray, QByteArray>> expected = {
        {"product", "llu.android"},
        {"accept-encoding", "gzip"},
        {"cache-control", "no-cache"},
        {"connection", "Keep-Alive"},
        {"content-type", "application/json"},
        {"version", "4.16.0"},
        {"Authorization", QByteArray::fromStdString("Bearer " + peer.issuedTokens().at(0))},
        {"Account-Id", QByteArray::fromStdString(accountIDDigest(peer.account.userID))},
    };
    // Ours appear in this order (the HTTP stack adds Host and Content-Length around them).
    std::size_t next = 0;
    // next moves on when the header expected at that place turns up, and other headers are passed
    // over. If version came before content-type, it would be passed over while content-type is
    // awaited, and next would end at 5 instead of 8.
    for (const auto& [name, value] : graph.headers) {
        if (next < expected.size() && name.compare(expected[next].first, Qt::CaseInsensitive) == 0) {
            EXPECT_EQ(value, expected[next].second) << name.toStdString();
            ++next;
        }
    }
    EXPECT_EQ(next, expected.size()) << "headers missing or out of order";
    EXPECT_TRUE(signIn.header("Authorization").isEmpty());
    EXPECT_TRUE(signIn.header("Cookie").isEmpty());
}


TEST_F(ClientTest, ConcurrentCallersShareOneSignInAndItsOutcome)
{
    auto client = makeClient();
    // A QCoro task starts running when it is created, so all three calls are under way before the
    // first run() turns the event loop. The first starts the sign-in and the other two wait for
    // that one.
    auto a = client->connections();
    auto b = client->graph("patient-1");
    auto c = client->signIn();
    EXPECT_TRUE(run(std::move(a)).has_value());
    EXPECT_TRUE(run(std::move(b)).has_value());
    EXPECT_TRUE(run(std::move(c)).has_value());
    EXPECT_EQ(peer.signInCount(), 1);

    // A refused sign-in reaches every waiter, still with one POST.
    peer.account.password = "changed on the phone";
    // The harness hands out the password the peer's account holds at this moment, so this client
    // keeps the wrong one when the account is set back below. Its own guard keeps it apart from
    // the first client.
    auto other = LibreLinkUpClient::make(harness.credentials(), {}, harness.session(), clockFunctions(),
                                         std::make_shared<SignInGuard>());
    peer.account.password = "correct horse";
    auto d = other->connections();
    auto e = other->connections();
    EXPECT_EQ(errorOf(run(std::move(d))), CorlaError::invalidCredentials());
    EXPECT_EQ(errorOf(run(std::move(e))), CorlaError::invalidCredentials());
    EXPECT_EQ(peer.signInCount(), 2);
}

TEST_F(ClientTest, ACallerJoiningARunningSignInIsNotHeldBackByTheGuard)
{
    auto client = makeClient();
    auto first = client->connections();
    // The lock arrives while the sign-in is on its way; the joiner makes no check.
    guard->lock(600, clock.now(), clock.continuous());
    auto joiner = client->graph("patient-1");
    EXPECT_TRUE(run(std::move(first)).has_value());
    EXPECT_TRUE(run(std::move(joiner)).has_value());
    EXPECT_EQ(peer.signInCount(), 1);
    // A new sign-in is held back, without a request.
    const auto before = peer.requests().size();
    // signIn() asks for a new sign-in even though the ticket is still good, and the successful
    // sign-in before it did not lift the lock. The clock has not moved, so the full 600 s remain.
    EXPECT_EQ(errorOf(run(client->signIn())), CorlaError::rateLimited(600.0));
    EXPECT_EQ(peer.requests().size(), before);
}

TEST_F(ClientTest, FollowsTheServiceRegionRedirect)
{
    peer.account.region = "de";
    auto client = makeClient();
    auto feed = run(client->graph("patient-1"));
    ASSERT_TRUE(feed);
    ASSERT_EQ(peer.requests().size(), 3u);
    EXPECT_EQ(peer.requests()[0].host, "api.libreview.io");
    EXPECT_EQ(peer.requests()[1].host, "api-de.libreview.io");
    EXPECT_EQ(peer.requests()[2].host, "api-de.libreview.io") << "data goes to the ticket's region";
    EXPECT_EQ(client->region(), "de");
    EXPECT_EQ(client->auth()->region, "de");
    EXPECT_EQ(client->hints().region, "de");
}

TEST_F(ClientTest, RefusesRedirectLoopsAndUnknownRegions)
{
    const std::string loop = "LibreLinkUp kept redirecting sign-in.";
    const std::string unknown = "LibreLinkUp redirected sign-in to an unknown region.";
    const auto redirect = [](const std::string& region) {
        return PeerResponse::json(R"({"status":0,"data":{"redirect":true,"region":)" + region + "}}");
    };
    struct Case {
        const char* name;
        std::optional<std::string> startRegion;
        std::vector<std::string> regions; // JSON values of the redirects answered in turn
        std::string expected;
        int posts;
    };
    // Two redirects are followed and the third is refused: the global host, de and fr get a POST
    // each, us gets none. A redirect to the region already in use fails at once. The region
    // becomes part of the host name, as de gives api-de.libreview.io, so a name with a dot and a
    // slash would lead to a different host.
    const Case cases[] = {
        {"to the region in use", "de", {R"("de")"}, loop, 1},
        {"a third redirect", std::nullopt, {R"("de")", R"("fr")", R"("us")"}, loop, 3},
        {"empty region", std::nullopt, {R"("")"}, unknown, 1},
        {"no region", std::nullopt, {"null"}, unknown, 1},
        {"a character outside a-z 0-9", std::nullopt, {R"(" D_E ")"}, unknown, 1},
        {"a host name in disguise", std::nullopt, {R"("evil.example/")"}, unknown, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestPeer& p = peer;
        const int before = p.signInCount();
        for (const auto& region : c.regions) {
            p.enqueue("/llu/auth/login", redirect(region));
        }
        // Each case gets a new client and guard, because the refusal of one case would hold back
        // the next. The hints are region, minimum version and end of a lockout, in that order.
        auto client = LibreLinkUpClient::make(harness.credentials(), LibreLinkUpHints{c.startRegion, {}, {}},
                                              harness.session(), clockFunctions(), std::make_shared<SignInGuard>());
        EXPECT_EQ(errorOf(run(client->signIn())), CorlaError::decoding(c.expected));
        EXPECT_EQ(p.signInCount() - before, c.posts);
        EXPECT_EQ(client->throttle().consecutiveRefusals, 1) << "counted as a refusal";
    }
}

TEST_F(ClientTest, ARegionalHostThatDoesNotExistFallsBackToTheGlobalHostOnce)
{
    peer.unknownHosts = {"api-de.libreview.io", "api.libreview.ru"};
    auto client = makeClient(LibreLinkUpHints{"de", {}, {}});
    EXPECT_TRUE(run(client->signIn()).has_value());
    EXPECT_EQ(client->region(), std::nullopt) << "signed in at the global host";
    EXPECT_EQ(peer.signInCount(), 1) << "the unknown host got no request";

    // The host for ru does not follow the pattern of api-de.libreview.io, and its failure is
    // reported instead of being retried at the global host.
    auto russian = makeClient(LibreLinkUpHints{"ru", {}, {}});
    auto error = errorOf(run(russian->signIn()));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), CorlaError::Kind::network) << "no fallback for a dedicated host";

    // A fresh session: the tunnel the first client opened would otherwise be reused.
    peer.unknownHosts = {"api.libreview.io"};
    auto session = peer.makeSession();
    auto global = LibreLinkUpClient::make(harness.credentials(), {}, session, clockFunctions(),
                                          std::make_shared<SignInGuard>());
    // A client that already starts at the global host has nothing to fall back to. The count still
    // stands at the one POST of the first client.
    error = errorOf(run(global->signIn()));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), CorlaError::Kind::network);
    EXPECT_EQ(peer.signInCount(), 1);
}

TEST_F(ClientTest, NegotiatesTheAppVersionAndNeverGoesDown)
{
    // The client sends 4.16.0 by default, so the first POST is answered with a demand for 4.17.0
    // and is repeated once with that version. The demanded version also goes into the hints.
    peer.requiredVersion = "4.17.0";
    auto client = makeClient();
    EXPECT_TRUE(run(client->signIn()).has_value());
    ASSERT_EQ(peer.signInCount(), 2) << "sent once more with the demanded version";
    EXPECT_EQ(peer.requests()[0].header("version"), "4.16.0");
    EXPECT_EQ(peer.requests()[1].header("version"), "4.17.0");
    EXPECT_EQ(client->hints().minimumVersion, "4.17.0");

    // A 920 for an older version is not retried, and the version sent stays.
    peer.enqueue("/llu/connections", answer(R"({"status":920,"data":{"minimumVersion":"4.10.0"}})"));
    // 4.10.0 is below the 4.17.0 already sent, so going along with it would lower the version; the
    // demand is reported as an error instead.
    EXPECT_EQ(errorOf(run(client->connections())), CorlaError::unsupportedAppVersion("4.10.0"));
    EXPECT_EQ(peer.requests().back().header("version"), "4.17.0");
    EXPECT_EQ(client->minimumVersion(), "4.17.0");

    // The one retry meeting 920 again fails.
    const auto before = peer.requests().size();
    // 4.18.0 is above 4.17.0 and is worth one retry. The retry's answer asks for 4.19.0, which the
    // error names but the client does not adopt, so 4.18.0 stays as its minimum.
    peer.enqueue("/llu/connections", answer(R"({"status":920,"data":{"minimumVersion":"4.18.0"}})"));
    peer.enqueue("/llu/connections", answer(R"({"status":920,"data":{"minimumVersion":"4.19.0"}})"));
    EXPECT_EQ(errorOf(run(client->connections())), CorlaError::unsupportedAppVersion("4.19.0"));
    EXPECT_EQ(peer.requests().size(), before + 2);
    EXPECT_EQ(client->minimumVersion(), "4.18.0");
}

TEST_F(ClientTest, VersionFromTheHintsIsSentWhenNewerAndIgnoredWhenMalformed)
{
    auto newer = makeClient(LibreLinkUpHints{std::nullopt, "4.20.1", std::nullopt});
    EXPECT_TRUE(run(newer->signIn()).has_value());
    EXPECT_EQ(peer.requests().back().header("version"), "4.20.1");

    // A hinted region is trimmed and lowercased, EU with a trailing space becoming eu, while a
    // version that is not made of numbers is dropped.
    auto malformed = makeClient(LibreLinkUpHints{"EU ", "4.x", std::nullopt});
    EXPECT_EQ(malformed->minimumVersion(), std::nullopt);
    EXPECT_EQ(malformed->region(), "eu");
}

TEST_F(ClientTest, RenewsTheTicketBeforeItRunsOut)
{
    auto client = makeClient();
    EXPECT_TRUE(run(client->signIn()).has_value());
    ASSERT_TRUE(client->auth());
    EXPECT_EQ(client->auth()->renewAfter, clock.continuous() + 3000) << "an hour's ticket, renewed 600 s early";
    // The renewal time itself counts as expired: at 2999 s the ticket is still used, one second
    // later isSignedIn() turns false and the next data call signs in first.
    clock.advance(2999);
    EXPECT_TRUE(client->isSignedIn());
    EXPECT_TRUE(run(client->connections()).has_value());
    EXPECT_EQ(peer.signInCount(), 1);
    clock.advance(1);
    EXPECT_FALSE(client->isSignedIn());
    EXPECT_TRUE(client->needsSignIn());
    EXPECT_TRUE(run(client->graph("patient-1")).has_value());
    EXPECT_EQ(peer.signInCount(), 2);
    EXPECT_TRUE(peer.requests().back().path.endsWith("/graph"));
    EXPECT_TRUE(client->isSignedIn());
}

TEST_F(ClientTest, RenewalTimeFollowsDurationOrExpiry)
{
    struct Case {
        const char* name;
        std::string ticket; // JSON members of the ticket after the token
        std::optional<double> renewIn;
    };
    // This must equal the virtual clock's wall time, since an expiry is a point in wall time: wall
    // + 7200 less the 600 s margin gives 6600 s from now.
    const double wall = 1'800'000'000.0;
    // A duration wins over an expiry, so the expiry of 1 in the first case is ignored. An expiry
    // may come in seconds or milliseconds with the same result. A lifetime of 600 s would leave
    // nothing after the margin, so nine tenths of it are used, 540 s, and likewise 54 of 60 s. An
    // expiry just 600 s ahead gives no renewal time at all.
    const Case cases[] = {
        {"duration in milliseconds", R"("duration":3600000,"expires":1)", 3000.0},
        {"expiry in seconds", R"("expires":)" + std::to_string(static_cast<long long>(wall) + 7200), 6600.0},
        {"expiry in milliseconds", R"("expires":)" + std::to_string(static_cast<long long>(wall + 7200) * 1000), 6600.0},
        {"expiry only 600 s ahead", R"("expires":)" + std::to_string(static_cast<long long>(wall) + 600), std::nullopt},
        {"neither", R"("other":1)", std::nullopt},
        {"a lifetime of 600 s is used for nine tenths of it", R"("duration":600000)", 540.0},
        {"so is a lifetime of 60 s", R"("duration":60000)", 54.0},
        {"1,200 s and more keep the 600 s margin", R"("duration":1200000)", 1080.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        peer.enqueue("/llu/auth/login",
                     answer(R"({"status":0,"data":{"user":{"id":"u1"},"authTicket":{"token":"t-)" + std::string(c.name[0], 'x')
                            + R"(",)" + c.ticket + "}}}"));
        auto client = LibreLinkUpClient::make(harness.credentials(), {}, harness.session(), clockFunctions(),
                                              std::make_shared<SignInGuard>());
        ASSERT_TRUE(run(client->signIn()).has_value());
        ASSERT_TRUE(client->auth());
        if (c.renewIn) {
            EXPECT_EQ(client->auth()->renewAfter, clock.continuous() + *c.renewIn);
        } else {
            EXPECT_EQ(client->auth()->renewAfter, std::nullopt);
        }
    }
}

TEST_F(ClientTest, NoAnswerOfTheServiceMakesTheClientSignInAtEveryPoll)
{
    struct Case {
        const char* name;
        double ticketDurationMs;
        bool ticketsWorkOnce;
        int signIns; // over ten polls a minute apart
    };
    // Without a brake the last two cases would cost a sign-in at each of the ten polls. A ticket
    // of 300 s is used for 270 s: the sign-in at 0 serves the polls up to 240 s, the one at 300 s
    // those up to 540 s, which makes two.
    const Case cases[] = {
        {"tickets of 300 s are used until shortly before they end", 300'000, false, 2},
        {"tickets of a millisecond", 1, false, 3},
        {"tickets refused at their second use", 3'600'000, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.account.ticketDurationMs = c.ticketDurationMs;
        std::set<QByteArray> used;
        // Returning nothing lets the peer answer as usual. The set holds the Authorization values
        // seen so far, so a second data request with the same ticket finds its value there and
        // gets 401.
        peer.handler = [&](const PeerRequest& request) -> std::optional<PeerResponse> {
            if (!c.ticketsWorkOnce || request.isSignIn()) {
                return std::nullopt;
            }
            if (!used.insert(request.header("Authorization")).second) {
                return answer(R"({"status":401})", 401);
            }
            return std::nullopt;
        };
        auto client = LibreLinkUpClient::make(harness.credentials(), {}, harness.session(), clockFunctions(),
                                              std::make_shared<SignInGuard>());
        const int before = peer.signInCount();
        for (int poll = 0; poll < 10; ++poll) {
            (void)run(client->graph("patient-1"));
            clock.advance(60);
        }
        EXPECT_EQ(peer.signInCount() - before, c.signIns);
        // The handler refers to used and c, which end with this iteration.
        peer.handler = nullptr;
    }
}

TEST_F(ClientTest, AdoptsATicketRenewedOnADataAnswer)
{
    auto client = makeClient();
    ASSERT_TRUE(run(client->signIn()).has_value());
    peer.renewTicketOnData = true;
    ASSERT_TRUE(run(client->connections()).has_value());
    EXPECT_EQ(client->auth()->token, peer.issuedTokens().back());
    EXPECT_EQ(peer.issuedTokens().size(), 2u);
    ASSERT_TRUE(run(client->graph("patient-1")).has_value());
    // The sign-in issued the first token and the people answer the second. The graph answer may
    // renew the ticket again, so the request is compared with the second token and not with the
    // latest.
    EXPECT_EQ(peer.requests().back().header("Authorization"),
              QByteArray::fromStdString("Bearer " + peer.issuedTokens()[1]));
    EXPECT_EQ(peer.signInCount(), 1);
}

TEST_F(ClientTest, ATokenThatIsNotVisibleASCIINeverReachesAHeader)
{
    const std::string tokens[] = {
        R"("abc\r\nX-Injected: 1")", R"("abc def")", R"("t\u00e9")", R"("")", R"("tab\there")",
    };
    for (const auto& token : tokens) {
        SCOPED_TRACE(token);
        peer.enqueue("/llu/auth/login",
                     answer(R"({"status":0,"data":{"user":{"id":"u1"},"authTicket":{"token":)" + token
                            + R"(,"duration":3600000}}})"));
        auto client = LibreLinkUpClient::make(harness.credentials(), {}, harness.session(), clockFunctions(),
                                              std::make_shared<SignInGuard>());
        // Such a ticket is treated as missing, so the sign-in fails and the data request is not
        // sent.
        EXPECT_EQ(errorOf(run(client->connections())), CorlaError::decoding("The sign-in response has no auth ticket."));
        EXPECT_FALSE(client->auth());
        EXPECT_FALSE(peer.requests().back().path.startsWith("/llu/connections"));
    }
    // Nor does a renewed ticket of that kind replace a good one.
    auto client = makeClient();
    ASSERT_TRUE(run(client->signIn()).has_value());
    const std::string good = client->auth()->token;
    peer.enqueue("/llu/connections", answer(R"({"status":0,"data":[],"ticket":{"token":"x\r\nY: 1","duration":1}})"));
    EXPECT_TRUE(run(client->connections()).has_value());
    EXPECT_EQ(client->auth()->token, good);
    for (const auto& request : peer.requests()) {
        EXPECT_TRUE(request.header("X-Injected").isEmpty());
        EXPECT_TRUE(request.header("Y").isEmpty());
    }
}

TEST_F(ClientTest, ARefusedTicketSignsInAgainOnceAndRepeatsTheRequest)
{
    auto client = makeClient();
    ASSERT_TRUE(run(client->signIn()).has_value());
    peer.revokeTickets();
    auto people = run(client->connections());
    EXPECT_TRUE(people.has_value());
    EXPECT_EQ(peer.signInCount(), 2);
    EXPECT_EQ(peer.countOf("/llu/connections"), 2);

    // Refused again after the new sign-in: 401, no third sign-in, a refusal counted.
    peer.handler = [](const PeerRequest& r) -> std::optional<PeerResponse> {
        // The prefix covers the graph path too, so the client made further down is refused as
        // well.
        if (r.path.startsWith("/llu/connections")) {
            return PeerResponse::json(R"({"message":"Unauthorized"})", 401);
        }
        return std::nullopt;
    };
    EXPECT_EQ(errorOf(run(client->connections())), CorlaError::server(401, std::nullopt));
    EXPECT_EQ(peer.signInCount(), 3);
    EXPECT_FALSE(client->auth());
    EXPECT_EQ(client->throttle().consecutiveRefusals, 1);

    // Refused right after its own sign-in: fails at once, no second sign-in.
    const int posts = peer.signInCount();
    auto fresh = LibreLinkUpClient::make(harness.credentials(), {}, harness.session(), clockFunctions(),
                                         std::make_shared<SignInGuard>());
    // The refused ticket came from this very call, so the call fails after one POST instead of
    // signing in again.
    EXPECT_EQ(errorOf(run(fresh->graph("patient-1"))), CorlaError::server(401, std::nullopt));
    EXPECT_EQ(peer.signInCount(), posts + 1);
    EXPECT_EQ(fresh->throttle().consecutiveRefusals, 1);
    // Its automatic sign-ins now back off; the refusal is what they report.
    const auto before = peer.requests().size();
    EXPECT_EQ(errorOf(run(fresh->graph("patient-1"))), CorlaError::server(401, std::nullopt));
    EXPECT_EQ(peer.requests().size(), before);
}

TEST_F(ClientTest, ThreeUnexplainedRefusalsDiscardTheTicket)
{
    auto client = makeClient();
    ASSERT_TRUE(run(client->signIn()).has_value());
    LogCapture log;
    const std::string refusal = R"({"status":7,"error":{"message":"odd"}})";
    for (int i = 1; i <= 3; ++i) {
        peer.enqueue("/llu/connections", answer(refusal));
        EXPECT_EQ(errorOf(run(client->connections())), CorlaError::server(7, "odd"));
        // The ticket outlives the first two refusals and goes with the third, which also sets the
        // count of doubtful answers back to zero.
        EXPECT_EQ(client->auth().has_value(), i < 3) << i;
    }
    EXPECT_EQ(log.count("Discarding the ticket after 3 unexplained refusals"), 1u);
    EXPECT_EQ(client->doubtfulAnswers(), 0);
    EXPECT_EQ(client->throttle().consecutiveRefusals, 1);

    // A server fault (5xx) is explained: it never counts. (A user's sign-in waits 5 s
    // after the refusal.)
    clock.advance(5);
    ASSERT_TRUE(run(client->signIn()).has_value());
    for (int i = 0; i < 3; ++i) {
        peer.enqueue("/llu/connections", answer("{}", 500));
        EXPECT_EQ(errorOf(run(client->connections())), CorlaError::server(500, std::nullopt));
    }
    EXPECT_TRUE(client->auth());
    // A success resets the count of refusals.
    EXPECT_TRUE(run(client->connections()).has_value());
    EXPECT_EQ(client->throttle().consecutiveRefusals, 0);
}

TEST_F(ClientTest, WrongPasswordIsRememberedByTheGuardAndNotSentAgainDuringItsWait)
{
    auto client = makeClient();
    peer.account.password = "new password";
    EXPECT_EQ(errorOf(run(client->signIn())), CorlaError::invalidCredentials());
    EXPECT_EQ(peer.signInCount(), 1);
    // The remembered verdict is returned without a request. The wait ends at exactly 30 s, after
    // which the password is sent again even though it has not changed.
    EXPECT_EQ(errorOf(run(client->signIn())), CorlaError::invalidCredentials());
    EXPECT_EQ(peer.signInCount(), 1) << "the same password waits 30 s";
    clock.advance(30);
    EXPECT_EQ(errorOf(run(client->signIn())), CorlaError::invalidCredentials());
    EXPECT_EQ(peer.signInCount(), 2);
}

TEST_F(ClientTest, CancellingOneWaiterLeavesTheSignInToTheOthers)
{
    auto client = makeClient();
    std::stop_source leaving;
    auto a = client->connections(leaving.get_token());
    auto b = client->connections();
    leaving.request_stop();
    EXPECT_TRUE(isCancelled(run(std::move(a))));
    EXPECT_TRUE(run(std::move(b)).has_value());
    EXPECT_EQ(peer.signInCount(), 1);
    EXPECT_TRUE(client->isSignedIn());
}

TEST_F(ClientTest, CancellingEveryWaiterAbortsTheSignInAndTheNextCallerStartsAgain)
{
    PeerResponse held;
    held.hold = true;
    peer.enqueue("/llu/auth/login", held);
    auto client = makeClient();
    std::stop_source first;
    std::stop_source second;
    auto a = client->graph("patient-1", first.get_token());
    auto b = client->signIn(second.get_token());
    // Let the sign-in reach the peer, then everyone leaves.
    ASSERT_TRUE(waitUntil([&] { return peer.signInCount() == 1; }));
    first.request_stop();
    // With the last waiter gone the sign-in is given up; the next caller cannot join it and needs
    // a POST of its own, hence two in all.
    second.request_stop();
    EXPECT_TRUE(isCancelled(run(std::move(a))));
    EXPECT_TRUE(isCancelled(run(std::move(b))));
    EXPECT_FALSE(client->auth());

    EXPECT_TRUE(run(client->connections()).has_value());
    EXPECT_EQ(peer.signInCount(), 2);
}

TEST_F(ClientTest, AnAnswerThatArrivedBeforeEveryWaiterLeftIsStillJudged)
{
    struct Case {
        const char* name;
        PeerResponse response;
        CorlaError next; // what the next sign-in meets, without asking the service
    };
    // Both verdicts must outlive the caller: losing the first would send a wrong password again,
    // losing the second would ask a service that had just said to wait 300 s.
    const Case cases[] = {
        {"a refused password", answer(R"({"status":2,"error":{"message":"wrong"}})"), CorlaError::invalidCredentials()},
        {"a lockout of 300 s", answer(R"({"status":429,"data":{"data":{"lockout":300}}})", 429),
         CorlaError::rateLimited(300.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto accountGuard = std::make_shared<SignInGuard>();
        auto client = LibreLinkUpClient::make(harness.credentials(), {}, harness.session(), clockFunctions(), accountGuard);
        peer.enqueue("/llu/auth/login", c.response);
        const int before = peer.signInCount();
        std::stop_source leaving;
        // The caller leaves the moment the answer is in, before the client has read it.
        const auto leave = QObject::connect(&harness.session()->manager(), &QNetworkAccessManager::finished,
                                            [&leaving] { leaving.request_stop(); });
        EXPECT_TRUE(isCancelled(run(client->signIn(leaving.get_token()))));
        // leaving is local to the iteration and captured by reference, so the connection must go
        // before it does.
        QObject::disconnect(leave);
        // The caller can get its cancellation before the answer is judged, so the event loop has
        // to turn until the guard holds the verdict; checking at once could come too early.
        EXPECT_TRUE(waitUntil([&] { return !accountGuard->isIdle(clock.continuous()); }, std::chrono::seconds(3)))
            << "the guard learned what the service said";

        EXPECT_EQ(errorOf(run(client->signIn())), c.next);
        EXPECT_EQ(peer.signInCount(), before + 1) << "the second sign-in never left";
    }
}

TEST_F(ClientTest, ASignInWhoseAnswerHasBegunFinishesAfterEveryCallerLeft)
{
    struct Case {
        const char* name;
        PeerResponse response;
        CorlaError verdict;
    };
    // The answer comes in pieces of 4 bytes, 40 ms apart: the 40-byte refusal takes about 400 ms,
    // which leaves time to cancel between its headers and its end.
    const auto dripped = [](PeerResponse response) {
        response.dripBytes = 4;
        response.dripIntervalMs = 40;
        return response;
    };
    const Case cases[] = {
        {"a refused password", dripped(answer(R"({"status":2,"error":{"message":"wrong"}})")),
         CorlaError::invalidCredentials()},
        {"a lockout of 300 s", dripped(answer(R"({"status":429,"data":{"data":{"lockout":300}}})", 429)),
         CorlaError::rateLimited(300.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // leaveWhenTheAnswerBegins waits for the encrypted signal, which a reused connection does
        // not send again, so the case must start on a new one.
        peer.dropConnections();
        auto accountGuard = std::make_shared<SignInGuard>();
        auto client = LibreLinkUpClient::make(harness.credentials(), {}, harness.session(), clockFunctions(), accountGuard);
        peer.enqueue("/llu/auth/login", c.response);
        const int before = peer.signInCount();
        std::stop_source leaving;
        const auto leave = leaveWhenTheAnswerBegins(harness.session()->manager(), leaving);
        EXPECT_TRUE(isCancelled(run(client->signIn(leaving.get_token()))));
        QObject::disconnect(leave);
        // A sign-in at once meets the verdict of the answer still coming in, not the service.
        EXPECT_EQ(errorOf(run(client->signIn())), c.verdict);
        EXPECT_EQ(errorOf(run(client->signIn())), c.verdict) << "the guard and the throttle know it";
        EXPECT_EQ(peer.signInCount(), before + 1) << "the same password was sent again";
    }
}

TEST_F(ClientTest, A429CountsFromItsHeadersEvenWhenItsBodyNeverComes)
{
    // The pieces are one byte every ten minutes, far beyond the 10 s limit of run(), so the body
    // cannot complete during the test and the 120 s must come from the Retry-After header.
    PeerResponse limited = answer(R"({"status":429})", 429);
    limited.headers.append(std::pair<QByteArray, QByteArray>("Retry-After", "120"));
    limited.dripBytes = 1;
    limited.dripIntervalMs = 600'000;
    peer.enqueue("/llu/auth/login", limited);
    auto client = makeClient();
    std::stop_source leaving;
    const auto leave = leaveWhenTheAnswerBegins(harness.session()->manager(), leaving);
    EXPECT_TRUE(isCancelled(run(client->signIn(leaving.get_token()))));
    QObject::disconnect(leave);
    // The guard is asked with the continuous time but answers with wall time, hence the sum with
    // clock.now().
    EXPECT_EQ(guard->lockedUntil(clock.continuous()), clock.now() + 120) << "paused from the headers on";

    // The body never comes: the connection breaks. The pause stays.
    peer.dropConnections();
    // Which of the two it meets depends on how soon the broken connection is noticed, so just the
    // failure is checked and not its kind.
    const auto joined = run(client->signIn()); // the sign-in under way, or already its pause
    EXPECT_FALSE(joined.has_value());
    EXPECT_EQ(errorOf(run(client->signIn())), CorlaError::rateLimited(120.0));
    EXPECT_EQ(peer.signInCount(), 1);
}

TEST_F(ClientTest, SignInsGivenUpBeforeAnyAnswerCountAsAttempts)
{
    auto client = makeClient();
    for (int i = 0; i < 4; ++i) {
        PeerResponse held;
        held.hold = true;
        peer.enqueue("/llu/auth/login", held);
        std::stop_source leaving;
        auto signingIn = client->signIn(leaving.get_token());
        ASSERT_TRUE(waitUntil([&] { return peer.signInCount() == i + 1; }));
        leaving.request_stop();
        EXPECT_TRUE(isCancelled(run(std::move(signingIn))));
        TestSupport::processEvents();
        clock.advance(5);
    }
    // Four attempts at 0, 5, 10 and 15 s: the service may have judged each of them.
    EXPECT_EQ(errorOf(run(client->signIn())), CorlaError::rateLimited(40.0));
    EXPECT_EQ(peer.signInCount(), 4);
    clock.advance(40);
    EXPECT_TRUE(run(client->signIn()).has_value());
}

TEST_F(ClientTest, ACancelledCallerGetsCancelledAtOnceWithoutTraffic)
{
    auto client = makeClient();
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_TRUE(isCancelled(run(client->connections(stopped.get_token()))));
    EXPECT_TRUE(peer.requests().empty());
}

TEST_F(ClientTest, CreationTakesOverASavedLockoutWithinADay)
{
    // The capture must exist before the client, because the lockout is logged while the client is
    // made.
    LogCapture log;
    // The hint is a wall time two hours ahead. It holds back the very first data call, which fails
    // with the remaining 7200 s and without a request.
    auto client = makeClient(LibreLinkUpHints{std::nullopt, std::nullopt, clock.now() + 7200});
    EXPECT_EQ(client->hints().lockedUntil, clock.now() + 7200);
    EXPECT_EQ(log.count("sign-in lockout runs for another 7200 s"), 1u);
    EXPECT_EQ(errorOf(run(client->connections())), CorlaError::rateLimited(7200.0));
    EXPECT_TRUE(peer.requests().empty());

    // Two days are beyond the limit of one day, so this end of a lockout is dropped. The fresh
    // guard matters, as the shared one may still hold the lockout of the first client.
    auto other = LibreLinkUpClient::make(harness.credentials(),
                                         LibreLinkUpHints{std::nullopt, std::nullopt, clock.now() + 2 * 86'400},
                                         harness.session(), clockFunctions(), std::make_shared<SignInGuard>());
    EXPECT_EQ(other->hints().lockedUntil, std::nullopt);
}

} // namespace
