/*
 * Tests the service client on its own against a loopback peer. The fixture ties a virtual clock,
 * the peer harness and one sign-in guard together; makeClient builds a client over them, and run
 * drives a coroutine of that client to its end. The test then checks the decoded answers and the
 * requests the peer recorded, which come in the order sign-in, people, graph.
 */
#include "LibreLinkUp/LibreLinkUpClient.h"

#include "LibreLinkUp/AccountIDDigest.h"
#include "LibreLinkUp/LibreLinkUpHosts.h"
#include "LibreLinkUp/LibreLinkUpSession.h"
#include "LibreLinkUp/peer/ClientHarness.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/VirtualClock.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace std::chrono_literals;
using corla::CorlaError;
using namespace LibreLinkUp;
using namespace LibreLinkUp::Testing;

namespace {

class ClientTest : public ::testing::Test {
protected:
    TestSupport::VirtualClock clock;
    // Declared after the clock, which its callback reads, and before peer, which refers into it;
    // members are initialised in this order.
    PeerHarness harness{[this] { return clock.now(); }};
    TestPeer& peer = harness.peer;
    std::shared_ptr<SignInGuard> guard = std::make_shared<SignInGuard>();

    LibreLinkUpClock clockFunctions()
    {
        LibreLinkUpClock c;
        c.now = [this] { return clock.now(); };
        c.instant = [this] { return clock.continuous(); };
        // The instant is on the continuous scale that c.instant reports, not on that of c.now.
        c.sleepUntil = [this](double instant, std::stop_token stop) { return clock.sleepUntil(instant, stop); };
        return c;
    }

    std::shared_ptr<LibreLinkUpClient> makeClient(const LibreLinkUpHints& hints = {})
    {
        return LibreLinkUpClient::make(harness.credentials(), hints, harness.session(), clockFunctions(), guard);
    }

    template <typename T>
    T run(QCoro::Task<T> task)
    {
        auto result = TestSupport::runTask(std::move(task), 10s);
        EXPECT_TRUE(result.has_value()) << "the operation did not finish";
        if (!result) {
            // EXPECT alone would go on, and ASSERT cannot be used in a function that returns a
            // value, so an unfinished task ends the test by throwing.
            throw std::runtime_error("operation did not finish");
        }
        return std::move(*result);
    }

    template <typename T>
    static std::optional<CorlaError> corlaError(const ClientResult<T>& result)
    {
        if (result) {
            return std::nullopt;
        }
        if (const auto* e = std::get_if<CorlaError>(&result.error())) {
            return *e;
        }
        return std::nullopt;
    }
};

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

    EXPECT_EQ(peer.signInCount(), 1);
    EXPECT_TRUE(client->isSignedIn());
    ASSERT_EQ(peer.requests().size(), 3u);
    const PeerRequest& signIn = peer.requests()[0];
    EXPECT_EQ(signIn.host, "api.libreview.test");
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
    // Walks the received headers once and moves on only when the next expected name turns up, so
    // foreign headers in between are skipped. If version came before content-type, it would be
    // passed over, content-type would raise next to 5, and next would stay there instead of
    // reaching 8.
    for (const auto& [name, value] : graph.headers) {
        if (next < expected.size() && name.compare(expected[next].first, Qt::CaseInsensitive) == 0) {
            EXPECT_EQ(value, expected[next].second) << name.toStdString();
            ++next;
        }
    }
    EXPECT_EQ(next, expected.size()) << "headers missing or out of order";
    // Signing in comes before there is a token, so the first request must not carry one.
    EXPECT_TRUE(signIn.header("Authorization").isEmpty());
    EXPECT_TRUE(signIn.header("Cookie").isEmpty());
}

} // namespace
