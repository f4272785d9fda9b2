/*
 * Checks how the client turns the service's people and graph answers into results, errors and log
 * lines. Each test scripts the loopback peer first, then runs the client's coroutines to their end
 * and compares the outcome with what the peer was told to send. A data call on a new client signs
 * in by itself, so the tests need no sign-in step. The fixture is aliased so that these tests form
 * a suite of their own name.
 */
#include "LibreLinkUp/Client/ClientFixture.h"

#include <gtest/gtest.h>

using corla::CorlaError;
using namespace LibreLinkUp;
using namespace LibreLinkUp::Testing;

namespace {

using ClientData = ClientTest;

TEST_F(ClientData, PeopleListsAreReadLeniently)
{
    const std::string unreadable = "LibreLinkUp’s connections response couldn’t be read.";
    struct Case {
        const char* name;
        std::string body;
        std::optional<std::vector<std::string>> ids; // nothing: the decoding error
    };
    // An empty list is a valid answer and gives an empty vector, while a missing or mistyped data
    // member fails the whole call. A bad element costs only itself: 17 is dropped and p2 stays.
    const Case cases[] = {
        {"nobody", R"({"status":0,"data":[]})", std::vector<std::string>{}},
        {"one unreadable element is skipped", R"({"status":0,"data":[17,{"patientId":"p2","firstName":"B"}]})",
         std::vector<std::string>{"p2"}},
        {"no data", R"({"status":0})", std::nullopt},
        {"data not a list", R"({"status":0,"data":{"patientId":"p"}})", std::nullopt},
    };
    auto client = makeClient();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        peer.enqueue("/llu/connections", PeerResponse::json(c.body));
        auto people = run(client->connections());
        if (!c.ids) {
            EXPECT_EQ(errorOf(people), CorlaError::decoding(unreadable));
            continue;
        }
        ASSERT_TRUE(people);
        std::vector<std::string> ids;
        for (const auto& p : *people) {
            ids.push_back(p.id);
        }
        EXPECT_EQ(ids, *c.ids);
    }
}

TEST_F(ClientData, APersonIdIsPercentEncodedIntoTheGraphPath)
{
    peer.people = {FakePerson{"a b/c", "Ada", "L", 120}};
    auto client = makeClient();
    auto feed = run(client->graph("a b/c"));
    ASSERT_TRUE(feed);
    // A raw slash would split the id into two path segments, so the space becomes %20 and the
    // slash %2F. The id in the feed is still the plain one.
    EXPECT_EQ(peer.requests().back().path, "/llu/connections/a%20b%2Fc/graph");
    EXPECT_EQ(feed->patient.id, "a b/c");
}

TEST_F(ClientData, GraphAnswersWithoutDataOrForSomeoneElseFail)
{
    auto client = makeClient();
    peer.enqueue("/llu/connections/patient-1/graph", PeerResponse::json(R"({"status":0})"));
    EXPECT_EQ(errorOf(run(client->graph("patient-1"))),
              CorlaError::decoding("LibreLinkUp’s graph response couldn’t be read."));
    // A person the account does not follow: the service answers 404.
    auto error = errorOf(run(client->graph("stranger")));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), CorlaError::Kind::server);
}

TEST_F(ClientData, TheFeedCarriesTheOffsetOfItsOwnAnswer)
{
    // The peer takes its time from the same virtual clock, so the 120 s skew is the whole
    // difference and the offset can be compared exactly.
    peer.dateNow = [this] { return clock.now(); };
    peer.dateSkew = 120;
    auto client = makeClient();
    auto feed = run(client->graph("patient-1"));
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->serverClockOffset, 120.0);
    EXPECT_EQ(peer.signInCount(), 1);
    ASSERT_TRUE(feed->current);
    EXPECT_EQ(feed->current->mgdL, 112);
}

TEST_F(ClientData, NoSecretOrPersonalDetailReachesTheLog)
{
    // These settings lead the client through a region redirect, a version demand and ticket
    // renewal, so that whatever those paths log is searched too.
    peer.dateNow = [this] { return clock.now(); };
    peer.dateSkew = 4000;
    peer.account.region = "de";
    peer.requiredVersion = "4.17.0";
    peer.renewTicketOnData = true;
    LogCapture log;
    auto client = makeClient();
    ASSERT_TRUE(run(client->connections()));
    ASSERT_TRUE(run(client->graph("patient-1")));
    peer.revokeTickets();
    ASSERT_TRUE(run(client->graph("patient-1")));
    peer.account.password = "something else";
    auto refused = LibreLinkUpClient::make(LibreLinkUpCredentials(peer.account.email, "wrong password 123"), {},
                                           harness.session(), clockFunctions(), std::make_shared<SignInGuard>());
    EXPECT_EQ(errorOf(run(refused->signIn())), CorlaError::invalidCredentials());

    const auto lines = log.all();
    // With no lines at all, the search below would pass without checking anything.
    ASSERT_FALSE(lines.empty()) << "the exchange is logged at all";
    std::vector<std::string> secrets = {peer.account.email, "correct horse", "wrong password 123", peer.account.userID,
                                        "patient-1", "Ada", "Lovelace", "Fol", "tok-"};
    for (const auto& token : peer.issuedTokens()) {
        secrets.push_back(token);
    }
    for (const auto& line : lines) {
        for (const auto& secret : secrets) {
            EXPECT_EQ(line.find(secret), std::string::npos) << "\"" << secret << "\" in: " << line;
        }
    }
}

} // namespace
