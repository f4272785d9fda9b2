/*
 * Exercises the data source as a whole: the stored sign-in, the account and its client, the person
 * followed and the polls, with a loopback peer as the service and a virtual clock for time. A test
 * makes a source, starts operations as tasks, often changes something under them (password,
 * selection, store failure, stop request) and runs them to their end. What the source did is then
 * read from counts of store loads, sign-ins, people look-ups and graph requests. Later groups
 * cover sign-in candidates, the keyring-backed store and destruction while operations wait.
 */
#include "LibreLinkUp/DataSourceFixture.h"

#include "LibreLinkUp/Credentials/KeychainCredentialStore.h"
#include "LibreLinkUp/support/PrivateSecretService.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using corla::CorlaError;
using namespace LibreLinkUp;
using namespace LibreLinkUp::Testing;
using StoreState = LibreLinkUpDataSource::StoreState;

namespace {

// --- polls ---

TEST_F(DataSourceTest, ConcurrentFirstPollsShareOneReadOneSignInAndOneLookUpThenPollOnlyTheGraph)
{
    // The peer dates its answers from the virtual clock plus a skew of 400, so the offset is
    // exactly 400 however long the test takes.
    peer.dateNow = [this] { return clock.now(); };
    peer.dateSkew = 400;
    auto store = savedStore();
    LogCapture log;
    auto& dataSource = makeSource(store);

    // All three start before the first is run to its end, so they meet at the same read, sign-in
    // and look-up. Only the graph is fetched for each of them: 1 sign-in, 1 look-up and 3 graphs.
    auto a = dataSource.fetchFeed();
    auto b = dataSource.fetchFeed();
    auto c = dataSource.fetchFeed();
    for (auto* task : {&a, &b, &c}) {
        const auto feed = run(std::move(*task));
        ASSERT_TRUE(feed.has_value());
        EXPECT_EQ(feed->patient.id, "patient-1");
        EXPECT_EQ(feed->serverClockOffset, 400.0) << "the data source's own offset";
    }
    EXPECT_EQ(store->loads(), 1);
    EXPECT_EQ(peer.signInCount(), 1);
    EXPECT_EQ(peopleRequests(), 1);
    EXPECT_EQ(graphRequests(), 3);
    ASSERT_TRUE(dataSource.following().has_value());
    EXPECT_EQ(*dataSource.following(), (LibreLinkUpDataSource::Following{"follower@example.com", "patient-1"}));
    EXPECT_TRUE(dataSource.followingConfirmed());
    EXPECT_EQ(log.count("Following patient"), 1u);
    EXPECT_EQ(log.count("patient-1"), 0u) << "a person's id is logged only as a hash";

    // Confirmed: the next poll is one graph request, without reading the store.
    const auto before = peer.requests().size();
    ASSERT_TRUE(run(dataSource.fetchFeed()).has_value());
    EXPECT_EQ(peer.requests().size(), before + 1);
    EXPECT_EQ(graphRequests(), 4);
    EXPECT_EQ(store->loads(), 1);
}

TEST_F(DataSourceTest, AReplacedAccountsLateAnswerIsDroppedAndThePollStartsOver)
{
    // The first poll confirms who is followed, so the second goes straight to the graph, and a
    // graph count of 2 below means that its request has reached the peer.
    auto& dataSource = makeSource(savedStore());
    ASSERT_TRUE(run(dataSource.fetchFeed()).has_value());
    const auto oldClient = dataSource.currentAccountForTesting()->client;

    // The old account's next graph answer comes slowly, and as a failure.
    // About 1.5 s on the loopback: ample for the sign-in below, even on a loaded machine.
    PeerResponse late =
        PeerResponse::json(R"({"status":500,"error":{"message":"late"}})" + std::string(260, ' '), 500);
    // The body has 301 bytes: 151 pieces of at most 2 bytes, 10 ms apart, give the 1.5 s.
    late.dripBytes = 2;
    late.dripIntervalMs = 10;
    peer.enqueue("/llu/connections/patient-1/graph", late);
    auto poll = dataSource.fetchFeed();
    // The sign-in must not begin before the old client's request is at the peer; otherwise there
    // would be no answer under way that could go stale.
    ASSERT_TRUE(waitUntil([this] { return graphRequests() == 2; }));

    // Meanwhile the password changed on the phone and the user signs in again.
    peer.account.password = "new password";
    const auto people = run(dataSource.signIn("follower@example.com", "new password", LibreLinkUpServer::global));
    ASSERT_TRUE(people.has_value());
    ASSERT_NE(dataSource.currentAccountForTesting()->client, oldClient);
    ASSERT_FALSE(poll.isReady()) << "the late answer came before the sign-in ended; the test proves nothing";

    const auto feed = run(std::move(poll));
    ASSERT_TRUE(feed.has_value()) << "the stale failure must not reach the caller";
    EXPECT_EQ(feed->patient.id, "patient-1");
    // The first poll, the dropped answer and the repeated request make 3. The last request carries
    // the newest token, so the repeat went out under the new account.
    EXPECT_EQ(graphRequests(), 3);
    EXPECT_EQ(peer.requests().back().header("Authorization"),
              QByteArray::fromStdString("Bearer " + peer.issuedTokens().back()));
}

// An answer counts only for the selection it was asked under. The peer's handler changes the
// selection when the request for patient-1 arrives, thus before its answer, and the poll has to
// discard that answer and begin again for patient-2.
TEST_F(DataSourceTest, ChoosingAnotherPersonWhileAGraphIsInFlightDropsItsAnswer)
{
    peer.people.push_back(FakePerson{"patient-2", "Grace", "Hopper", 150});
    auto& dataSource = makeSource(savedStore());
    bool switched = false;
    peer.handler = [&](const PeerRequest& request) -> std::optional<PeerResponse> {
        // Switches once only: the last poll of this test asks for patient-1's graph again and
        // would otherwise be diverted as well. Returning nothing leaves the answer to the peer's
        // usual handling.
        if (!switched && request.path == "/llu/connections/patient-1/graph") {
            switched = true;
            dataSource.selectPatient("patient-2");
        }
        return std::nullopt;
    };
    const auto feed = run(dataSource.fetchFeed());
    ASSERT_TRUE(feed.has_value());
    EXPECT_EQ(feed->patient.id, "patient-2");
    // One look-up found the first person by default, the other checked patient-2.
    EXPECT_EQ(peopleRequests(), 2) << "the new choice is checked against the people who share";
    EXPECT_EQ(graphRequests("patient-2"), 1);
    EXPECT_EQ(dataSource.following()->patientID, "patient-2");

    // The same choice again changes nothing; clearing it follows the first person listed.
    const auto revision = dataSource.selectionRevision();
    dataSource.selectPatient("patient-2");
    EXPECT_EQ(dataSource.selectionRevision(), revision);
    dataSource.selectPatient(std::nullopt);
    EXPECT_EQ(dataSource.selectionRevision(), revision + 1);
    const auto first = run(dataSource.fetchFeed());
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->patient.id, "patient-1");
}

TEST_F(DataSourceTest, WhoIsFollowed)
{
    struct Case {
        const char* name;
        std::vector<std::string> shared;
        std::optional<std::string> selected;
        std::optional<std::string> expected; // none: noConnectedPatients
        std::size_t noLongerSharesLines;
    };
    const Case cases[] = {
        {"nobody shares", {}, std::nullopt, std::nullopt, 0},
        {"first person by default", {"patient-1", "patient-2"}, std::nullopt, "patient-1", 0},
        {"the selected person", {"patient-1", "patient-2"}, "patient-2", "patient-2", 0},
        {"a selected person who stopped sharing", {"patient-1"}, "patient-9", std::nullopt, 1},
    };
    // makeSource replaces the source for each case, but the peer carries over, which is why its
    // list of people is emptied first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.people.clear();
        for (const auto& id : c.shared) {
            peer.people.push_back(FakePerson{id, "A", "B", 120});
        }
        LogCapture log;
        auto& dataSource = makeSource(savedStore(), c.selected);
        const auto feed = run(dataSource.fetchFeed());
        if (c.expected) {
            ASSERT_TRUE(feed.has_value());
            EXPECT_EQ(feed->patient.id, *c.expected);
        } else {
            // A selected person who is missing from the list is an error too: in the last case
            // patient-1 shares, yet the poll does not fall back to that person.
            EXPECT_EQ(corlaError(feed), CorlaError::noConnectedPatients());
        }
        EXPECT_EQ(log.count("The person followed no longer shares with this account"), c.noLongerSharesLines);
    }
}

// A 500 from the graph withdraws the confirmation but not the account: the next poll looks the
// people up once more, which makes 2 look-ups in all, and then succeeds.
TEST_F(DataSourceTest, AServerFailureOfTheGraphMakesTheNextPollLookThePeopleUpAgain)
{
    auto& dataSource = makeSource(savedStore());
    ASSERT_TRUE(run(dataSource.fetchFeed()).has_value());
    // A queued answer serves one request; the poll after it gets the peer's normal graph.
    peer.enqueue("/llu/connections/patient-1/graph",
                 PeerResponse::json(R"({"status":500,"error":{"message":"busy"}})", 500));
    const auto failed = run(dataSource.fetchFeed());
    ASSERT_TRUE(corlaError(failed).has_value());
    EXPECT_EQ(corlaError(failed)->kind(), CorlaError::Kind::server);
    EXPECT_FALSE(dataSource.followingConfirmed());
    ASSERT_TRUE(run(dataSource.fetchFeed()).has_value());
    EXPECT_EQ(peopleRequests(), 2);
}

// Polls that share a look-up each have their own stop token. One of them leaving must not end the
// look-up for the other; it ends when nobody waits any longer. The count of 2 at the end shows
// that the last poll sent a new request instead of joining the abandoned one.
TEST_F(DataSourceTest, TwoPollsWaitingForOneLookUpCanBeCancelledOneByOne)
{
    auto& dataSource = makeSource(savedStore());
    PeerResponse slow = PeerResponse::json(R"({"status":0,"data":[]})");
    // Held back, so both polls are still waiting when their stops are requested.
    slow.hold = true;
    peer.enqueue("/llu/connections", slow);
    std::stop_source firstStop;
    std::stop_source secondStop;
    auto first = dataSource.fetchFeed(firstStop.get_token());
    auto second = dataSource.fetchFeed(secondStop.get_token());
    ASSERT_TRUE(waitUntil([this] { return peopleRequests() == 1; }));

    firstStop.request_stop();
    const auto cancelled = run(std::move(first));
    ASSERT_FALSE(cancelled.has_value());
    EXPECT_TRUE(std::holds_alternative<Platform::Cancelled>(cancelled.error()));
    EXPECT_EQ(peopleRequests(), 1);

    // The last waiter leaves: the look-up itself is cancelled; the next poll starts anew.
    secondStop.request_stop();
    const auto alsoCancelled = run(std::move(second));
    ASSERT_FALSE(alsoCancelled.has_value());
    EXPECT_TRUE(std::holds_alternative<Platform::Cancelled>(alsoCancelled.error()));
    const auto feed = run(dataSource.fetchFeed());
    ASSERT_TRUE(feed.has_value());
    EXPECT_EQ(peopleRequests(), 2);
}

// --- the saved sign-in ---

TEST_F(DataSourceTest, IncompleteOrMissingSignInsCountAsNothingSaved)
{
    auto store = std::make_shared<ScriptedStore>(LibreLinkUpCredentials("follower@example.com", ""));
    auto& dataSource = makeSource(store);
    EXPECT_EQ(corlaError(run(dataSource.fetchFeed())), CorlaError::missingCredentials());
    // The state stays unread rather than read, and that is what sends each poll back to the store:
    // two polls, two loads, and no request to the service.
    EXPECT_EQ(dataSource.storeState().kind, StoreState::Kind::unread);
    EXPECT_EQ(corlaError(run(dataSource.fetchFeed())), CorlaError::missingCredentials());
    EXPECT_EQ(store->loads(), 2) << "nothing saved: every poll looks again";
    EXPECT_TRUE(peer.requests().empty());
}

// A denied read is remembered as the state denied, and a poll answers from that state: the second
// one leaves the load count at 1. Without this, each poll could ask for access to the keyring
// again.
TEST_F(DataSourceTest, RefusedAccessIsNotRetriedUntilTheUserAsks)
{
    auto store = savedStore();
    store->failLoads(CredentialStoreError::keychain(KeychainStatus::authorizationFailed));
    LogCapture log;
    auto& dataSource = makeSource(store);
    EXPECT_EQ(corlaError(run(dataSource.fetchFeed())), CorlaError::missingCredentials());
    EXPECT_EQ(dataSource.storeState().kind, StoreState::Kind::denied);
    EXPECT_EQ(corlaError(run(dataSource.fetchFeed())), CorlaError::missingCredentials());
    EXPECT_EQ(store->loads(), 1);
    EXPECT_EQ(log.count("Access to the saved sign-in was denied; it is read again only when the user asks"), 1u);

    // The user asks: read at once, and this time it works.
    store->failLoads(std::nullopt);
    // The failure is cleared beforehand, so the second load, made by retrySignIn itself, succeeds
    // and its poll goes through.
    const auto feed = run(dataSource.retrySignIn());
    ASSERT_TRUE(feed.has_value());
    EXPECT_EQ(store->loads(), 2);
    EXPECT_EQ(dataSource.storeState().kind, StoreState::Kind::read);
}

TEST_F(DataSourceTest, AFailingKeyringLetsTheCurrentAccountGoOnAndIsReadAgainWithBackOff)
{
    auto store = savedStore();
    LogCapture log;
    auto& dataSource = makeSource(store);
    ASSERT_TRUE(run(dataSource.fetchFeed()).has_value());
    const auto client = dataSource.currentAccountForTesting()->client;

    // Set before the reload, so that the very next read meets the failure.
    store->failLoads(CredentialStoreError::keychain(KeychainStatus::interactionNotAllowed));
    dataSource.reloadCredentials();
    // The wait doubles from 60 s up to a cap of 1800 s, since 2 x 960 = 1920 would exceed it; the
    // second 1800 shows that it stays there.
    const double waits[] = {60, 120, 240, 480, 960, 1800, 1800};
    int loads = store->loads();
    // Each pass makes one failed read, polls again one second before the due time and then moves
    // the clock exactly onto it. With a wait of 60, the poll at 59 s uses the account without a
    // load, and the one at 60 s, in the next pass, loads again.
    for (const double wait : waits) {
        SCOPED_TRACE(wait);
        ASSERT_TRUE(run(dataSource.fetchFeed()).has_value()) << "the account goes on working";
        EXPECT_EQ(store->loads(), ++loads);
        EXPECT_EQ(dataSource.storeState().kind, StoreState::Kind::retrying);
        // The due time is kept on the continuous clock, not on the wall clock.
        EXPECT_EQ(dataSource.storeState().at, clock.continuous() + wait);
        clock.advance(wait - 1);
        ASSERT_TRUE(run(dataSource.fetchFeed()).has_value());
        EXPECT_EQ(store->loads(), loads) << "not read again before its time";
        clock.advance(1);
    }
    EXPECT_EQ(dataSource.currentAccountForTesting()->client, client);
    EXPECT_EQ(log.count("Couldn’t read the saved sign-in: keychain status -25308"), std::size(waits));

    // The same failure with no account: the caller gets the keyring's error, and the next
    // poll reads again at once.
    auto fresh = savedStore();
    fresh->failLoads(CredentialStoreError::keychain(KeychainStatus::interactionNotAllowed));
    // This destroys the source above; the reference dataSource must not be used from here on.
    auto& other = makeSource(fresh);
    const auto failed = run(other.fetchFeed());
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), LibreLinkUpDataSource::Error{CredentialStoreError::keychain(-25308)});
    // Without an account there is nothing to go on with, so no back-off starts: the state is
    // unread, not retrying.
    EXPECT_EQ(other.storeState().kind, StoreState::Kind::unread);
    (void)run(other.fetchFeed());
    EXPECT_EQ(fresh->loads(), 2);
    // Through the glucose-source interface it is a retryable error.
    const auto viaInterface = run(other.fetch());
    ASSERT_FALSE(viaInterface.has_value());
    EXPECT_TRUE(viaInterface.error().isRetryable());
    // …worded for the user, not with the log's status number.
    EXPECT_EQ(viaInterface.error(),
              CorlaError::network(CredentialStoreError::keychain(-25308).errorDescription().toStdString()));
}

// Unlike a keyring that cannot be read for the moment, a damaged item ends the current account,
// even though its client had just polled successfully.
TEST_F(DataSourceTest, ADamagedItemDropsTheCurrentAccount)
{
    auto store = savedStore();
    LogCapture log;
    auto& dataSource = makeSource(store);
    ASSERT_TRUE(run(dataSource.fetchFeed()).has_value());
    store->failLoads(CredentialStoreError::unreadableItem());
    dataSource.reloadCredentials();
    EXPECT_EQ(corlaError(run(dataSource.fetchFeed())), CorlaError::missingCredentials());
    EXPECT_FALSE(dataSource.currentAccountForTesting().has_value());
    EXPECT_EQ(log.count("The saved sign-in is damaged"), 1u);
}

// The read belongs to the source, not to the poll that started it. Stopping that poll gives its
// caller a cancelled result, while the read goes on and sets the state to read. The second poll
// uses what it brought, so the load count stays at 1.
TEST_F(DataSourceTest, ACancelledCallerLeavesTheReadToFinishForTheNext)
{
    auto store = savedStore();
    auto& dataSource = makeSource(store);
    std::stop_source stop;
    auto poll = dataSource.fetchFeed(stop.get_token());
    stop.request_stop();
    const auto cancelled = run(std::move(poll));
    ASSERT_FALSE(cancelled.has_value());
    EXPECT_TRUE(std::holds_alternative<Platform::Cancelled>(cancelled.error()));
    ASSERT_TRUE(waitUntil([&] { return dataSource.storeState().kind == StoreState::Kind::read; }));
    ASSERT_TRUE(run(dataSource.fetchFeed()).has_value());
    EXPECT_EQ(store->loads(), 1);
}

// A reload reads the store again but replaces the client only if the credentials differ. A new
// client here would have no ticket and would cost a second sign-in.
TEST_F(DataSourceTest, ReloadingUnchangedCredentialsKeepsTheClientAndItsTicket)
{
    auto& dataSource = makeSource(savedStore());
    ASSERT_TRUE(run(dataSource.fetchFeed()).has_value());
    const auto client = dataSource.currentAccountForTesting()->client;
    dataSource.reloadCredentials();
    ASSERT_TRUE(run(dataSource.fetchFeed()).has_value());
    EXPECT_EQ(dataSource.currentAccountForTesting()->client, client);
    EXPECT_EQ(peer.signInCount(), 1);
}

// The poll starts first and waits for its read; the sign-out then overtakes it. Whatever that read
// brings, the poll must not build an account from credentials that have been deleted in the
// meantime.
TEST_F(DataSourceTest, SignOutWhileAPollWaitsForTheReadGivesMissingCredentials)
{
    auto store = savedStore();
    auto& dataSource = makeSource(store);
    auto poll = dataSource.fetchFeed();
    auto signingOut = dataSource.signOut();
    EXPECT_TRUE(run(std::move(signingOut)).has_value());
    EXPECT_EQ(corlaError(run(std::move(poll))), CorlaError::missingCredentials());
    EXPECT_TRUE(peer.requests().empty()) << "the old sign-in was never used";
    EXPECT_FALSE(store->state().credentials.has_value());
}

// --- sign-in, verification and the candidate ---

TEST_F(DataSourceTest, AVerifiedSignInIsReusedBySigningInWithinTenMinutes)
{
    auto store = std::make_shared<ScriptedStore>();
    auto& dataSource = makeSource(store);
    // The address is trimmed before use, which is why this candidate matches the plain address
    // given to signIn below.
    const auto verified = run(dataSource.verifySignIn(" follower@example.com\n", "correct horse", LibreLinkUpServer::global));
    ASSERT_TRUE(verified.has_value());
    ASSERT_TRUE(dataSource.candidateForTesting().has_value());
    const auto candidateClient = dataSource.candidateForTesting()->client;
    EXPECT_FALSE(store->state().credentials.has_value()) << "verifying saves nothing";

    const auto people = run(dataSource.signIn("follower@example.com", "correct horse", LibreLinkUpServer::global));
    ASSERT_TRUE(people.has_value());
    EXPECT_EQ(peer.signInCount(), 1);
    // One look-up for the verification and one for the sign-in, although the password went out
    // only once.
    EXPECT_EQ(peopleRequests(), 2);
    // The candidate's client is taken over together with its ticket, and the candidate's place is
    // empty afterwards. A new client would have had to sign in again.
    EXPECT_EQ(dataSource.currentAccountForTesting()->client, candidateClient);
    EXPECT_FALSE(dataSource.candidateForTesting().has_value());
    EXPECT_EQ(store->state().credentials, LibreLinkUpCredentials("follower@example.com", "correct horse"));
    EXPECT_EQ(dataSource.following()->patientID, "patient-1");
    EXPECT_TRUE(dataSource.followingConfirmed());

    // Signing in again with the same person followed leaves the selection alone.
    const auto revision = dataSource.selectionRevision();
    ASSERT_TRUE(run(dataSource.signIn("follower@example.com", "correct horse", LibreLinkUpServer::global)));
    EXPECT_EQ(dataSource.selectionRevision(), revision);
}

// A sign-in given up once the service's refusal has begun to come in still reaches its
// verdict; a sign-in at once with the same password joins it instead of sending the password
// again, whether it goes through one client (a poll) or through the data source, which makes
// a new client for the sign-in form's next try.
TEST_F(DataSourceTest, ASignInGivenUpWhileItsRefusalComesInIsNotSentAgain)
{
    using Outcome = std::variant<std::monostate, CorlaError, Platform::Cancelled>;
    // Brings both result types down to one comparable value. Success and errors of another kind
    // both become monostate, so neither can pass for the refusal or the cancellation expected
    // below.
    const auto outcomeOf = [](const auto& result) -> Outcome {
        if (result) {
            return std::monostate{};
        }
        if (const auto* error = std::get_if<CorlaError>(&result.error())) {
            return *error;
        }
        if (std::holds_alternative<Platform::Cancelled>(result.error())) {
            return Platform::Cancelled{};
        }
        return std::monostate{};
    };
    struct Path {
        const char* name;
        std::function<Outcome(std::stop_token)> signIn;
    };
    std::shared_ptr<LibreLinkUpClient> client;
    // The lambdas look up client and source when they are called, so each uses the objects made
    // for its own pass of the loop.
    const Path paths[] = {
        {"the client's own", [&](std::stop_token stop) { return outcomeOf(run(client->signIn(stop))); }},
        {"the data source's (the sign-in form)",
         [&](std::stop_token stop) {
             return outcomeOf(run(source->signIn("follower@example.com", "correct horse", LibreLinkUpServer::global, stop)));
         }},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        // Each pass starts without the refusal an earlier one recorded; a guard that knew it would
        // answer by itself, and no request would be sent.
        guard = std::make_shared<SignInGuard>();
        client = makeClient();
        makeSource(std::make_shared<ScriptedStore>());
        peer.dropConnections();
        PeerResponse refused = answer(R"({"status":2,"error":{"message":"wrong"}})");
        // At 4 bytes every 40 ms the 40 bytes of JSON text need about 0.4 s, so the caller can
        // leave after the beginning while the rest is still to come.
        refused.dripBytes = 4;
        refused.dripIntervalMs = 40;
        // Only one refusal is queued, and the peer itself accepts this password. If the password
        // were sent again, that sign-in would succeed and show up as monostate instead of
        // invalidCredentials.
        peer.enqueue("/llu/auth/login", refused);
        const int before = peer.signInCount();

        std::stop_source leaving;
        const auto leave = leaveWhenTheAnswerBegins(harness.session()->manager(), leaving);
        EXPECT_TRUE(std::holds_alternative<Platform::Cancelled>(path.signIn(leaving.get_token())));
        // The network manager outlives this pass, but the stop source does not; later answers must
        // no longer reach it.
        QObject::disconnect(leave);
        // A default stop token can never ask for a stop, so these two calls wait for the verdict.
        EXPECT_EQ(path.signIn({}), Outcome(CorlaError::invalidCredentials())) << "the verdict still coming in";
        EXPECT_EQ(path.signIn({}), Outcome(CorlaError::invalidCredentials())) << "the guard knows it";
        EXPECT_EQ(peer.signInCount(), before + 1) << "the same password was sent again";
    }
}

// The limit is 600 s: at 599 s the candidate is still there, at 601 s it is gone. Moving the clock
// only makes the expiry due; the event loop has to run for it to happen, hence processEvents
// before each check.
TEST_F(DataSourceTest, AnUnusedCandidateIsForgottenAfterTenMinutes)
{
    auto& dataSource = makeSource(std::make_shared<ScriptedStore>());
    ASSERT_TRUE(run(dataSource.verifySignIn("follower@example.com", "correct horse", LibreLinkUpServer::global)));
    clock.advance(599);
    TestSupport::processEvents();
    EXPECT_TRUE(dataSource.candidateForTesting().has_value());
    clock.advance(2);
    TestSupport::processEvents();
    EXPECT_FALSE(dataSource.candidateForTesting().has_value());
    ASSERT_TRUE(run(dataSource.signIn("follower@example.com", "correct horse", LibreLinkUpServer::global)));
    EXPECT_EQ(peer.signInCount(), 2) << "a new client signs in again";
}

// Three ways to fail: a blank address, a correct password with nobody sharing, and a wrong
// password. The second shows that a sign-in is complete only when there is somebody to follow;
// until then neither the account nor the store is touched.
TEST_F(DataSourceTest, FailedSignInsKeepNothing)
{
    auto store = std::make_shared<ScriptedStore>();
    auto& dataSource = makeSource(store);

    // The address is blank once trimmed, so the call ends before any request.
    EXPECT_EQ(corlaError(run(dataSource.signIn("  ", "pw", LibreLinkUpServer::global))),
              CorlaError::missingCredentials());
    EXPECT_TRUE(peer.requests().empty());

    peer.people.clear();
    EXPECT_EQ(corlaError(run(dataSource.signIn("follower@example.com", "correct horse", LibreLinkUpServer::global))),
              CorlaError::noConnectedPatients());
    EXPECT_FALSE(dataSource.candidateForTesting().has_value());
    EXPECT_FALSE(dataSource.currentAccountForTesting().has_value());
    EXPECT_FALSE(store->state().credentials.has_value());

    EXPECT_EQ(corlaError(run(dataSource.verifySignIn("follower@example.com", "wrong", LibreLinkUpServer::global))),
              CorlaError::invalidCredentials());
    EXPECT_FALSE(dataSource.candidateForTesting().has_value());
}

// The verification fails and yields no account, yet the step the service demands has to show on
// the data source. requiredAccountAction therefore covers candidate clients as well as the current
// one.
TEST_F(DataSourceTest, AnAccountActionLearnedByACandidateIsShown)
{
    auto& dataSource = makeSource(std::make_shared<ScriptedStore>());
    peer.enqueue("/llu/auth/login",
                 PeerResponse::json(R"({"status":4,"data":{"step":{"type":"tou","componentName":"AcceptDocument"}}})"));
    const auto failed = run(dataSource.verifySignIn("follower@example.com", "correct horse", LibreLinkUpServer::global));
    EXPECT_EQ(corlaError(failed), CorlaError::termsAcceptanceRequired());
    EXPECT_TRUE(dataSource.requiredAccountAction().has_value());
}

TEST_F(DataSourceTest, ALockoutOfACandidateIsKeptWithTheSavedSignInOfThatAddress)
{
    // The saved password differs from the one verified below, but the address is the same, and the
    // lock goes by address. That is why the hint is written to the store although verifying
    // otherwise saves nothing.
    auto store = std::make_shared<ScriptedStore>(LibreLinkUpCredentials("follower@example.com", "old password"));
    auto& dataSource = makeSource(store);
    PeerResponse locked = PeerResponse::json(R"({"status":429,"data":{"data":{"lockout":300}}})", 429);
    peer.enqueue("/llu/auth/login", locked);
    const auto failed = run(dataSource.verifySignIn("follower@example.com", "correct horse", LibreLinkUpServer::global));
    EXPECT_EQ(corlaError(failed), CorlaError::rateLimited(300.0));
    ASSERT_TRUE(store->state().hints.lockedUntil.has_value());
    EXPECT_DOUBLE_EQ(*store->state().hints.lockedUntil, clock.now() + 300);

    // The same address in other letter case shares the lock: no request is sent.
    const auto requests = peer.requests().size();
    const auto held = run(dataSource.verifySignIn("FOLLOWER@example.com", "correct horse", LibreLinkUpServer::global));
    ASSERT_TRUE(corlaError(held).has_value());
    EXPECT_EQ(corlaError(held)->kind(), CorlaError::Kind::rateLimited);
    EXPECT_EQ(peer.requests().size(), requests);
    // Both spellings of the address led to the same guard; a second one would not have known of
    // the lock.
    EXPECT_EQ(dataSource.signInGuardCount(), 1u);

    // The guard of that account survives a sign-out while its lock runs.
    ASSERT_TRUE(run(dataSource.signOut()).has_value());
    // If the guard went with the sign-out, the lock would be forgotten and the next attempt would
    // be sent within the 300 s.
    EXPECT_EQ(dataSource.signInGuardCount(), 1u);
    clock.advance(301);
    ASSERT_TRUE(run(dataSource.signOut()).has_value());
    // At 301 s the lock has run out, so the guard holds nothing worth keeping and this sign-out
    // removes it.
    EXPECT_EQ(dataSource.signInGuardCount(), 0u);
}

// --- over the real keyring ---

class KeyringDataSourceTest : public DataSourceTest {
protected:
    // Items are stored and removed under this name, which keeps the clean-up away from items of
    // other services.
    static constexpr const char* service = "app.quarnel.brenlowe.librelinkup.test-source";
    void SetUp() override
    {
        QB_REQUIRE_SECRET_SERVICE();
        LibreLinkUpTests::PrivateSecretService::shared().removeItems(service);
    }
    void TearDown() override
    {
        // The source goes first, so that nothing it left running can store an item after the
        // removal below.
        DataSourceTest::TearDown();
        // GoogleTest calls TearDown even after SetUp was skipped or failed, so the secret service
        // may not be there to remove from.
        if (LibreLinkUpTests::PrivateSecretService::shared().failure().isEmpty()) {
            LibreLinkUpTests::PrivateSecretService::shared().removeItems(service);
        }
    }
    // Each call makes a separate store object, so what one writes and another reads has gone
    // through the keyring.
    std::shared_ptr<KeychainCredentialStore> keyring() const { return std::make_shared<KeychainCredentialStore>(service); }
};

TEST_F(KeyringDataSourceTest, SavedHintsSurviveARestartOfTheDataSource)
{
    // The peer's account lives in region de, and the peer demands version 4.17.0. The first
    // sign-in learns both, and they are saved as hints for the address.
    peer.account.region = "de";
    peer.requiredVersion = "4.17.0";
    auto& first = makeSource(keyring());
    ASSERT_TRUE(run(first.signIn("follower@example.com", "correct horse", LibreLinkUpServer::global)));
    EXPECT_EQ(keyring()->loadHints("follower@example.com"), (LibreLinkUpHints{"de", "4.17.0", std::nullopt}));

    // The ticket is refused and the new sign-in is locked out for five minutes.
    peer.revokeTickets();
    // The revoked ticket forces the next poll to sign in again, and that sign-in meets this queued
    // lockout.
    peer.enqueue("/llu/auth/login", PeerResponse::json(R"({"status":429,"data":{"data":{"lockout":300}}})", 429));
    EXPECT_EQ(corlaError(run(first.fetchFeed())), CorlaError::rateLimited(300.0));
    const auto saved = keyring()->loadHints("follower@example.com");
    ASSERT_TRUE(saved.lockedUntil.has_value());
    EXPECT_NEAR(*saved.lockedUntil, clock.now() + 300, 1);

    // A new data source over the same keyring: the lock holds without asking the service…
    destroySource();
    // The reference first is dead by now. The new source shares no memory with the old one and can
    // know of the lock only from the keyring.
    auto& second = makeSource(keyring());
    const auto before = peer.requests().size();
    const auto held = run(second.fetchFeed());
    ASSERT_TRUE(corlaError(held).has_value());
    EXPECT_EQ(corlaError(held)->kind(), CorlaError::Kind::rateLimited);
    EXPECT_EQ(peer.requests().size(), before);

    // …and once it ends, the sign-in goes straight to the region with the demanded version.
    clock.advance(301);
    ASSERT_TRUE(run(second.fetchFeed()).has_value());
    // The held poll sent nothing, so before is still the index of the first request after the
    // restart. It must be a sign-in that already uses both hints; without them it would have
    // started from the default host and version.
    const PeerRequest& signIn = peer.requests().at(before);
    ASSERT_TRUE(signIn.isSignIn());
    EXPECT_EQ(signIn.host, "api-de.libreview.io");
    EXPECT_EQ(signIn.header("version"), "4.17.0");
}

TEST_F(KeyringDataSourceTest, SignOutLeavesNoItemOfTheServiceInTheKeyring)
{
    auto& dataSource = makeSource(keyring());
    ASSERT_TRUE(run(dataSource.signIn("follower@example.com", "correct horse", LibreLinkUpServer::global)));
    ASSERT_TRUE(run(dataSource.fetchFeed()).has_value());
    // One item exists after signing in and polling, so the 0 below shows a real removal and not a
    // keyring that was empty all along.
    EXPECT_EQ(LibreLinkUpTests::PrivateSecretService::shared().countItems(service), 1);

    ASSERT_TRUE(run(dataSource.signOut()).has_value());
    EXPECT_EQ(LibreLinkUpTests::PrivateSecretService::shared().countItems(service), 0);
    EXPECT_EQ(corlaError(run(dataSource.fetchFeed())), CorlaError::missingCredentials());
    // The selection and the measured offset belong to the account and go with it, so the next
    // account starts without them.
    EXPECT_FALSE(dataSource.selectedPatientID().has_value());
    EXPECT_FALSE(dataSource.serverClockOffset().has_value());
}

} // namespace

namespace {

// The initial selection names somebody who is not on the account's list. A poll would report that
// as an error; the sign-in clears the selection instead and follows the first person, which raises
// the revision by one.
TEST_F(DataSourceTest, SigningInDropsASelectionTheNewAccountCannotFollow)
{
    peer.people.push_back(FakePerson{"patient-2", "Grace", "Hopper", 150});
    auto store = std::make_shared<ScriptedStore>();
    auto& dataSource = makeSource(store, "someone-else");
    const auto revision = dataSource.selectionRevision();
    ASSERT_TRUE(run(dataSource.signIn("follower@example.com", "correct horse", LibreLinkUpServer::global)));
    EXPECT_FALSE(dataSource.selectedPatientID().has_value());
    EXPECT_EQ(dataSource.following()->patientID, "patient-1");
    EXPECT_TRUE(dataSource.followingConfirmed());
    EXPECT_EQ(dataSource.selectionRevision(), revision + 1);
    EXPECT_EQ(dataSource.storeState().kind, StoreState::Kind::read);

    // Confirmed by the sign-in: the poll asks for the graph alone, and reads no store.
    const auto before = peer.requests().size();
    ASSERT_TRUE(run(dataSource.fetchFeed()).has_value());
    EXPECT_EQ(peer.requests().size(), before + 1);
    // The sign-in itself set the state to read, so the poll has no reason to go to the store.
    EXPECT_EQ(store->loads(), 0);

    // A fresh ticket and no pending action: a user's refresh is only the poll.
    ASSERT_TRUE(run(dataSource.retrySignIn()).has_value());
    EXPECT_EQ(peer.requests().size(), before + 2);
    EXPECT_EQ(peer.signInCount(), 1);

    // The people list of the account screen is a request of its own, beside a poll's look-up.
    dataSource.selectPatient("patient-2");
    // The new choice is not confirmed yet, so this poll needs a look-up. With one from the
    // sign-in, one from this poll and one from connections, the peer counts 3; had connections
    // joined the poll's look-up, it would be 2.
    auto poll = dataSource.fetchFeed();
    auto listed = dataSource.connections();
    ASSERT_TRUE(run(std::move(listed)).has_value());
    ASSERT_TRUE(run(std::move(poll)).has_value());
    EXPECT_EQ(peopleRequests(), 3);
}

// Revoking the tickets makes the client sign in again, now with a password the peer no longer
// accepts. The refusal puts the state back to unread; if it stayed at read, later polls would keep
// the refused password even after a new one was saved.
TEST_F(DataSourceTest, ARefusedPasswordMakesTheNextPollReadTheSavedSignInAgain)
{
    auto store = savedStore();
    auto& dataSource = makeSource(store);
    ASSERT_TRUE(run(dataSource.fetchFeed()).has_value());
    peer.account.password = "changed on the phone";
    peer.revokeTickets();
    EXPECT_EQ(corlaError(run(dataSource.fetchFeed())), CorlaError::invalidCredentials());
    EXPECT_EQ(dataSource.storeState().kind, StoreState::Kind::unread);

    // The user saved the new password elsewhere (the settings window); the next poll reads it.
    ASSERT_TRUE(store->saveCredentials(LibreLinkUpCredentials("follower@example.com", "changed on the phone")));
    ASSERT_TRUE(run(dataSource.fetchFeed()).has_value());
    // The first poll and the last one each read the store; the refused poll in between worked from
    // the account it already had.
    EXPECT_EQ(store->loads(), 2);
}

// A read of the store takes over a matching candidate just as signIn does. The client brings its
// ticket along, so the poll needs no sign-in of its own and the count stays at 1.
TEST_F(DataSourceTest, ASavedSignInThatMatchesAVerifiedCandidateTakesOverItsClient)
{
    auto store = std::make_shared<ScriptedStore>();
    auto& dataSource = makeSource(store);
    ASSERT_TRUE(run(dataSource.verifySignIn("follower@example.com", "correct horse", LibreLinkUpServer::global)));
    const auto candidateClient = dataSource.candidateForTesting()->client;

    // Saved directly in the store, without the data source; the reload makes it look there again.
    ASSERT_TRUE(store->saveCredentials(harness.credentials()));
    dataSource.reloadCredentials();
    ASSERT_TRUE(run(dataSource.fetchFeed()).has_value());
    EXPECT_EQ(dataSource.currentAccountForTesting()->client, candidateClient);
    EXPECT_FALSE(dataSource.candidateForTesting().has_value());
    EXPECT_EQ(peer.signInCount(), 1);
}

TEST_F(DataSourceTest, WhatAClientLearnedReachesTheDataSourceAndLaterClients)
{
    // The peer insists on this version, so the first sign-in has to learn it before it can
    // succeed.
    peer.requiredVersion = "4.18.1";
    auto store = savedStore();
    auto& dataSource = makeSource(store);
    ASSERT_TRUE(run(dataSource.fetchFeed()).has_value());
    EXPECT_EQ(dataSource.minimumVersion(), "4.18.1");
    EXPECT_EQ(store->state().hints.minimumVersion, "4.18.1") << "changed hints are saved";

    // A candidate made afterwards starts with that version: no second 920 round.
    const auto before = peer.requests().size();
    // A wrong password is enough for this check: being refused for the password, with a single
    // request sent, shows that the version was accepted at the first try.
    EXPECT_EQ(corlaError(run(dataSource.verifySignIn("follower@example.com", "typo", LibreLinkUpServer::global))),
              CorlaError::invalidCredentials());
    ASSERT_EQ(peer.requests().size(), before + 1);
    EXPECT_EQ(peer.requests().at(before).header("version"), "4.18.1");

    // An action demanded while polling shows; a later good poll clears it.
    peer.revokeTickets();
    // Meant for the sign-in that the revoked ticket forces on the next poll.
    peer.enqueue("/llu/auth/login", PeerResponse::json(R"({"status":4,"data":{"step":{"type":"pp"}}})"));
    EXPECT_EQ(corlaError(run(dataSource.fetchFeed())), CorlaError::termsAcceptanceRequired());
    EXPECT_TRUE(dataSource.requiredAccountAction().has_value());
    clock.advance(1800); // past the client's back-off after the refusal
    ASSERT_TRUE(run(dataSource.fetchFeed()).has_value());
    EXPECT_FALSE(dataSource.requiredAccountAction().has_value());
}

} // namespace

namespace {

// Two operations wait for different things when the source goes. The sign-out waits inside the
// source and is ended by the destruction itself; the poll waits for a held answer and ends through
// its own stop token.
TEST_F(DataSourceTest, DestroyingTheDataSourceEndsWaitingOperationsAsCancelled)
{
    auto& dataSource = makeSource(savedStore());
    ASSERT_TRUE(run(dataSource.verifySignIn("follower@example.com", "correct horse", LibreLinkUpServer::global)));
    PeerResponse slow = PeerResponse::json(R"({"status":0,"data":[]})");
    slow.hold = true;
    peer.enqueue("/llu/connections", slow);
    std::stop_source stop;
    auto waitingForPeople = dataSource.fetchFeed(stop.get_token());
    // The verification made the first look-up, so a count of 2 means that the poll's own request
    // has arrived and is being held.
    ASSERT_TRUE(waitUntil([this] { return peopleRequests() == 2; }));
    auto waitingForTheStore = dataSource.signOut();

    // From here on dataSource refers to a destroyed object; only the two tasks may still be used.
    destroySource();
    const auto signedOut = run(std::move(waitingForTheStore));
    ASSERT_FALSE(signedOut.has_value());
    EXPECT_TRUE(std::holds_alternative<Platform::Cancelled>(signedOut.error()));
    // The held request is still the client's: its caller stops it.
    stop.request_stop();
    const auto polled = run(std::move(waitingForPeople));
    ASSERT_FALSE(polled.has_value());
    EXPECT_TRUE(std::holds_alternative<Platform::Cancelled>(polled.error()));
}

} // namespace
