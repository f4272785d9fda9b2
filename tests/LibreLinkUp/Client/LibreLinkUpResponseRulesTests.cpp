/*
 * Drives the client against a scripted loopback peer and checks how HTTP status, headers, body and
 * service status become an error, a pause or a result. A test usually signs a client in, queues
 * one prepared answer for a path, runs a request and compares the outcome; with nothing queued the
 * peer answers normally, so a follow-up request shows that the client has recovered. The fixture's
 * peer, clock and guard are shared state: queue an answer before the request that is to get it,
 * and let pauses pass by moving the test clock. The endless-body test uses a separate peer process
 * to measure memory.
 */
#include "LibreLinkUp/Client/ClientFixture.h"
#include "LibreLinkUp/Client/GzipBody.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QSslCertificate>

#include <gtest/gtest.h>

using corla::CorlaError;
using namespace LibreLinkUp;
using namespace LibreLinkUp::Testing;

namespace {

// Formats seconds since the epoch as an HTTP date. The C locale keeps day and month names English
// whatever the machine's locale, and the cast drops fractions of a second. For example,
// 1'800'000'090 gives "Fri, 15 Jan 2027 08:01:30 GMT".
QByteArray httpDate(double seconds)
{
    const auto when = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds), Qt::UTC);
    return QLocale::c().toString(when, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1();
}

// The process's peak resident size in KiB (VmHWM); `reset` first lowers the peak to the
// present size, so that a later reading shows the growth since.
long peakResidentKiB(bool reset)
{
    if (reset) {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        // The file object lives only in this block, so its destructor flushes the write before the
        // status is read below. If the file can't be opened, the earlier peak simply stays in
        // force.
        if (clear.open(QIODevice::WriteOnly)) {
            clear.write("5");
        }
    }
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    // Files under /proc report a size of 0, so the text is read in one go rather than line by line
    // until atEnd(), which would already be true at the start.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            // The prefix "VmHWM:" is six characters long. From "VmHWM:   12345 kB" the trimmed
            // rest is "12345 kB", and its first word gives 12345.
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return 0;
}

class ResponseRules : public ClientTest {
protected:
    // Returns a client that has completed a sign-in. ASSERT macros need a function returning void,
    // so a failed sign-in is recorded with ADD_FAILURE and the caller still gets the client and
    // carries on.
    std::shared_ptr<LibreLinkUpClient> signedIn()
    {
        auto client = makeClient();
        if (!run(client->signIn())) {
            ADD_FAILURE() << "sign-in failed";
        }
        return client;
    }
};

// Runs one table of answers, with a new client for each row. An unreadable body is a decoding
// error only on a 200; with another HTTP status that status becomes the error code, and on a 200 a
// non-zero service status takes its place.
TEST_F(ResponseRules, StatusAndBodyDecideTheError)
{
    struct Case {
        const char* name;
        PeerResponse response;
        std::optional<CorlaError> expected; // nothing: success
    };
    // The body alone would count as success, since its service status is 0. The expected
    // server(302) therefore shows that the HTTP status outranks the body.
    PeerResponse redirect = PeerResponse::json(R"({"status":0,"data":[]})", 302);
    redirect.headers.append(std::pair<QByteArray, QByteArray>("Location", "https://elsewhere.test/"));
    const Case cases[] = {
        {"200, not JSON", PeerResponse::json("<html>"), CorlaError::decoding("LibreLinkUp’s response isn’t valid JSON.")},
        {"200, a JSON array", PeerResponse::json("[1]"), CorlaError::decoding("LibreLinkUp’s response isn’t valid JSON.")},
        {"500, not JSON", PeerResponse::json("oops", 500), CorlaError::server(500, std::nullopt)},
        {"404 with a message", PeerResponse::json(R"({"message":"gone"})", 404), CorlaError::server(404, "gone")},
        {"302 is not followed", redirect, CorlaError::server(302, std::nullopt)},
        {"service status 7", PeerResponse::json(R"({"status":7,"error":{"message":"bad"}})"), CorlaError::server(7, "bad")},
        {"service status 0 on 200", PeerResponse::json(R"({"status":0,"data":[]})"), std::nullopt},
        {"no status on 200", PeerResponse::json(R"({"data":[]})"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto client = signedIn();
        peer.enqueue("/llu/connections", c.response);
        auto result = run(client->connections());
        if (c.expected) {
            EXPECT_EQ(errorOf(result), c.expected);
        } else {
            EXPECT_TRUE(result.has_value());
        }
        clock.advance(1);
    }
    EXPECT_FALSE(peer.requests().back().host.contains("elsewhere"));
}

// Follows the default pause to its end. The first error carries no wait because the server named
// none; later refusals come from the client itself and report what is left: 60 - 59 = 1 s.
TEST_F(ResponseRules, ARateLimitPausesEveryRequestAndLocksSignIns)
{
    auto client = signedIn();
    peer.enqueue("/llu/connections", PeerResponse::json(R"({"status":0})", 429));
    EXPECT_EQ(errorOf(run(client->connections())), CorlaError::rateLimited(std::nullopt));
    // Taken after the limited request, so that any request let through during the pause would show
    // up as a higher count.
    const auto sent = peer.requests().size();
    clock.advance(59);
    EXPECT_EQ(errorOf(run(client->connections())), CorlaError::rateLimited(1.0)) << "the default pause is 60 s";
    EXPECT_EQ(guard->lockedUntil(clock.continuous()), clock.now() + 1) << "sign-ins are locked as long";
    EXPECT_EQ(peer.requests().size(), sent) << "nothing goes out during the pause";
    // The pause ends at exactly 60 s, not one step later: this second is enough for the request to
    // go out.
    clock.advance(1);
    EXPECT_TRUE(run(client->connections()).has_value());
    EXPECT_EQ(peer.requests().size(), sent + 1);
}

// Checks where the length of a pause comes from, and that the error, the running pause and the
// saved lock agree on it.
TEST_F(ResponseRules, TheWaitComesFromTheLockoutOrRetryAfterCappedAtADay)
{
    const double wall = 1'800'000'000.0;
    struct Case {
        const char* name;
        PeerResponse response;
        // The wait named in the error; nothing when the server gave no usable one. The pause below
        // is what the client really keeps, so the two differ for a date in the past: nothing
        // reported, yet 60 s of pause.
        std::optional<double> reported;
        double pause;
    };
    PeerResponse seconds = PeerResponse::json("{}", 429);
    // The blanks are deliberate: the value must be trimmed before it is read as a number.
    seconds.headers.append(std::pair<QByteArray, QByteArray>("Retry-After", " 120 "));
    PeerResponse date = PeerResponse::json("{}", 429);
    date.headers.append(std::pair<QByteArray, QByteArray>("Retry-After", httpDate(wall + 90)));
    PeerResponse past = PeerResponse::json("{}", 429);
    past.headers.append(std::pair<QByteArray, QByteArray>("Retry-After", httpDate(wall - 90)));
    // A lockout of 100000 s exceeds a day and is cut to 86400 s, both in the reported wait and in
    // the pause.
    const Case cases[] = {
        {"lockout in the body", PeerResponse::json(R"({"status":429,"data":{"data":{"lockout":300}}})"), 300.0, 300},
        {"a lockout beyond a day", PeerResponse::json(R"({"status":429,"data":{"data":{"lockout":100000}}})"), 86'400.0,
         86'400},
        {"Retry-After seconds", seconds, 120.0, 120},
        {"Retry-After as a date", date, 90.0, 90},
        {"Retry-After in the past", past, std::nullopt, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The Retry-After dates were built from this wall time, so it is set again for each row to
        // keep them exactly 90 s ahead or behind.
        clock.setWall(wall);
        // Each row has its own guard. A rate limit also locks sign-ins in the guard, so a shared
        // one would refuse the next row's sign-in before its prepared answer was fetched.
        auto client = LibreLinkUpClient::make(harness.credentials(), {}, harness.session(), clockFunctions(),
                                              std::make_shared<SignInGuard>());
        peer.enqueue("/llu/auth/login", c.response);
        EXPECT_EQ(errorOf(run(client->signIn())), CorlaError::rateLimited(c.reported));
        // The two deadlines are kept on different clocks: the running pause on the continuous
        // clock, the saved lock on the wall clock.
        EXPECT_EQ(client->throttle().pausedUntil, clock.continuous() + c.pause);
        EXPECT_EQ(client->hints().lockedUntil, wall + c.pause) << "kept with the saved sign-in";
    }
}

TEST_F(ResponseRules, ARetryAfterDateCountsFromTheServerClockWhenItIsBelievable)
{
    // The server's clock is 1000 s ahead; its Retry-After date is 200 s after its own now.
    peer.dateNow = [this] { return clock.now(); };
    peer.dateSkew = 1000;
    PeerResponse limited = PeerResponse::json("{}", 429);
    // By the local clock this date is 1200 s away. Taking off the 1000 s by which the server is
    // ahead leaves the 200 s expected below.
    limited.headers.append(std::pair<QByteArray, QByteArray>("Retry-After", httpDate(clock.now() + 1200)));
    peer.enqueue("/llu/auth/login", limited);
    auto client = makeClient();
    EXPECT_EQ(errorOf(run(client->signIn())), CorlaError::rateLimited(200.0));
}

// The header asks for 1000 s, but the pause is cut to 300 s: at 299 s requests are still refused,
// at 300 s they go out again.
TEST_F(ResponseRules, AnUnavailableServicePausesRequestsForAtMostFiveMinutes)
{
    auto client = signedIn();
    PeerResponse unavailable = PeerResponse::json(R"({"message":"maintenance"})", 503);
    unavailable.headers.append(std::pair<QByteArray, QByteArray>("Retry-After", "1000"));
    peer.enqueue("/llu/connections", unavailable);
    const CorlaError expected = CorlaError::server(503, "maintenance");
    EXPECT_EQ(errorOf(run(client->connections())), expected);
    const auto sent = peer.requests().size();
    clock.advance(299);
    // The pause belongs to the client and not to the path that was refused, so a graph request and
    // a sign-in fail as well. Both repeat the stored error with its message, without asking the
    // server.
    EXPECT_EQ(errorOf(run(client->graph("patient-1"))), expected);
    EXPECT_EQ(errorOf(run(client->signIn())), expected);
    EXPECT_EQ(peer.requests().size(), sent);
    clock.advance(1);
    EXPECT_TRUE(run(client->connections()).has_value());

    // Without Retry-After there is no pause.
    peer.enqueue("/llu/connections", PeerResponse::json("{}", 503));
    EXPECT_EQ(errorOf(run(client->connections())), CorlaError::server(503, std::nullopt));
    EXPECT_TRUE(run(client->connections()).has_value());
}

// Steps the peer's Date header through several offsets with one client. The log counts cover the
// whole capture since the start of the test, so a count that stays at 1 means that no further line
// was written.
TEST_F(ResponseRules, LearnsTheServerClockOffsetOnlyWithinTwelveHours)
{
    peer.dateNow = [this] { return clock.now(); };
    LogCapture log;
    auto client = makeClient();
    peer.dateSkew = 400;
    ASSERT_TRUE(run(client->signIn()));
    EXPECT_EQ(client->serverClockOffset(), 400.0);
    EXPECT_EQ(log.count("clock is 400 s behind"), 1u);

    peer.dateSkew = 410;
    ASSERT_TRUE(run(client->connections()));
    EXPECT_EQ(client->serverClockOffset(), 410.0);
    EXPECT_EQ(log.count("behind"), 1u) << "a change below 60 s is not logged";

    // This is 60 s above the last offset and 70 s above the last one logged, so the change is
    // large enough to be reported again.
    peer.dateSkew = 470;
    ASSERT_TRUE(run(client->connections()));
    EXPECT_EQ(log.count("clock is 470 s behind"), 1u);

    // 13 hours is outside the twelve-hour range, so the 470 s learned before stay in force, also
    // in the feed. The request after it carries the same bad date and must not add a second log
    // line.
    peer.dateSkew = -13 * 3600;
    auto feed = run(client->graph("patient-1"));
    ASSERT_TRUE(feed);
    EXPECT_EQ(client->serverClockOffset(), 470.0) << "an unbelievable date changes nothing";
    EXPECT_EQ(feed->serverClockOffset, 470.0);
    ASSERT_TRUE(run(client->connections()));
    EXPECT_EQ(log.count("Ignoring a Date header 13 h"), 1u) << "logged once";

    // A negative offset means that the local clock is ahead of the server's. At 120 s it is
    // believable and replaces the 470 s, but it is too small to log.
    peer.dateSkew = -120;
    feed = run(client->graph("patient-1"));
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->serverClockOffset, -120.0);
    EXPECT_EQ(log.count("clock is 120 s ahead of"), 0u) << "below 300 s nothing is logged";
    EXPECT_EQ(client->learned().serverClockOffset, -120.0);
}

// Covers the ways an answer can demand an action: service status 4 with or without a step, and a
// step alone even when the status is 0. All of them yield the same error; the kind of action is
// kept separately in the client.
TEST_F(ResponseRules, AnActionDemandedInThePhoneAppIsRememberedUntilARequestSucceeds)
{
    struct Case {
        const char* name;
        std::string body;
        LibreLinkUpAccountAction action;
    };
    const Case cases[] = {
        {"status 4 without a step", R"({"status":4})", LibreLinkUpAccountAction::unknown()},
        {"terms of use", R"({"status":4,"data":{"step":{"type":"tou"}}})", LibreLinkUpAccountAction::acceptTermsOfUse()},
        {"a step on a 200", R"({"status":0,"data":{"step":{"type":"verifyEmail"}}})",
         LibreLinkUpAccountAction::verifyEmail()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto client = LibreLinkUpClient::make(harness.credentials(), {}, harness.session(), clockFunctions(),
                                              std::make_shared<SignInGuard>());
        peer.enqueue("/llu/auth/login", PeerResponse::json(c.body));
        EXPECT_EQ(errorOf(run(client->signIn())), CorlaError::termsAcceptanceRequired());
        EXPECT_EQ(client->requiredAccountAction(), c.action);
        EXPECT_TRUE(client->needsSignIn());
        // The back-off reports the same error to the next automatic sign-in.
        EXPECT_EQ(errorOf(run(client->connections())), CorlaError::termsAcceptanceRequired());
        // After 30 s the back-off is over. The connections request then signs in by itself, and
        // that success clears the remembered action.
        clock.advance(30);
        EXPECT_TRUE(run(client->connections()).has_value());
        EXPECT_EQ(client->requiredAccountAction(), std::nullopt);
    }
    // A signed-in client that is told about an action still needs a sign-in.
    auto client = signedIn();
    peer.enqueue("/llu/connections", PeerResponse::json(R"({"status":4})"));
    EXPECT_EQ(errorOf(run(client->connections())), CorlaError::termsAcceptanceRequired());
    // Both hold at once: the demand doesn't discard the existing sign-in, but the client no longer
    // regards it as sufficient.
    EXPECT_TRUE(client->isSignedIn());
    EXPECT_TRUE(client->needsSignIn());
}

TEST_F(ResponseRules, CompressedAndSlowlyDrippedBodiesArriveWhole)
{
    auto client = signedIn();
    peer.gzipEverything = true;
    auto people = run(client->connections());
    ASSERT_TRUE(people);
    EXPECT_EQ(people->size(), 1u);

    peer.gzipEverything = false;
    PeerResponse damaged = PeerResponse::json("not gzip at all");
    // The header promises gzip while the body is plain text. Failed unpacking must surface as the
    // ordinary decoding error rather than as an empty or partial success.
    damaged.headers.append(std::pair<QByteArray, QByteArray>("Content-Encoding", "gzip"));
    peer.enqueue("/llu/connections", damaged);
    EXPECT_EQ(errorOf(run(client->connections())), CorlaError::decoding("LibreLinkUp’s response isn’t valid JSON."));

    PeerResponse drip = PeerResponse::json(R"({"status":0,"data":[]})");
    // The 22-byte body goes out in pieces of 3, so it takes 8 pieces, and JSON tokens are split
    // between them. Parsing before the last piece had arrived would fail.
    drip.dripBytes = 3;
    drip.dripIntervalMs = 1;
    peer.enqueue("/llu/connections", drip);
    auto empty = run(client->connections());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST_F(ResponseRules, CancellingARequestWhileTheBodyDripsInAbortsIt)
{
    auto client = signedIn();
    // The body is 4022 bytes long. At one byte every 5 ms it takes about 20 s, so the stop below
    // arrives long before the answer is complete.
    PeerResponse drip = PeerResponse::json(std::string(R"({"status":0,"data":[)") + std::string(4000, ' ') + "]}");
    drip.dripBytes = 1;
    drip.dripIntervalMs = 5;
    peer.enqueue("/llu/connections", drip);
    std::stop_source stop;
    auto task = client->connections(stop.get_token());
    // Stopping is put off until the peer has seen the request; otherwise the test might only
    // cancel a request that was never sent.
    ASSERT_TRUE(waitUntil([&] { return peer.countOf("/llu/connections") == 1; }));
    stop.request_stop();
    EXPECT_TRUE(isCancelled(run(std::move(task))));
    EXPECT_TRUE(client->isSignedIn()) << "a cancelled request leaves the ticket alone";
}

// Qt reports these HTTP statuses as network errors. The client must still read the body and decide
// by the status, both for sign-ins and for ordinary requests.
TEST_F(ResponseRules, StatusesThatQtTurnsIntoErrorsAreJudgedByTheStatus)
{
    for (const int http : {400, 407, 418}) {
        SCOPED_TRACE(http);
        auto accountGuard = std::make_shared<SignInGuard>();
        auto client = LibreLinkUpClient::make(harness.credentials(), {}, harness.session(), clockFunctions(), accountGuard);
        // The peer's count runs on through all rows, so each row compares with its own starting
        // value.
        const int before = peer.signInCount();
        peer.enqueue("/llu/auth/login", answer(R"({"status":2,"error":{"message":"wrong password"}})", http));
        EXPECT_EQ(errorOf(run(client->signIn())), CorlaError::invalidCredentials());
        // Nothing is queued for this second attempt and the peer would accept it. The repeated
        // error therefore comes from the client, which the count below confirms.
        EXPECT_EQ(errorOf(run(client->signIn())), CorlaError::invalidCredentials());
        EXPECT_EQ(peer.signInCount(), before + 1) << "the refused password is not sent again";

        clock.advance(30);
        ASSERT_TRUE(run(client->signIn()).has_value());
        peer.enqueue("/llu/connections", answer(R"({"message":"nope"})", http));
        EXPECT_EQ(errorOf(run(client->connections())), CorlaError::server(http, "nope"));
        peer.enqueue("/llu/connections", answer("not JSON", http));
        EXPECT_EQ(errorOf(run(client->connections())), CorlaError::server(http, std::nullopt));
    }
}

// Puts recognisable text into the path and the bodies, then searches the error and the log for it
// and for parts of the address.
TEST_F(ResponseRules, NoErrorOrLogLineNamesTheAddressThePersonOrTheBody)
{
    const std::string person = "person-4711";
    peer.people.front().patientID = person;
    struct Case {
        const char* name;
        // Run only after the sign-in. The last row makes the host unknown, which would otherwise
        // stop the sign-in itself.
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"HTTP 400 without JSON", [&] { peer.enqueue("/llu/connections/", answer("bad " + person, 400)); }},
        {"HTTP 418 without JSON", [&] { peer.enqueue("/llu/connections/", answer("teapot " + person, 418)); }},
        {"HTTP 407 without JSON", [&] { peer.enqueue("/llu/connections/", answer("proxy " + person, 407)); }},
        {"a host that cannot be found",
         [&] {
             peer.unknownHosts = {"api.libreview.io"};
             // An open connection could be used again without looking up the host, so existing
             // ones are dropped to force a new lookup.
             peer.dropConnections();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto client = signedIn();
        // Starts after the sign-in, so only lines logged from here on are searched.
        const LogCapture log;
        c.arrange();
        auto result = run(client->graph(person));
        // The peer outlives the row, so the host must be found again before another client signs
        // in.
        peer.unknownHosts.clear();
        const auto error = errorOf(result);
        ASSERT_TRUE(error);
        std::vector<std::string> texts{error->errorDescription()};
        // A network error carries a description of its own, which is searched in addition to the
        // general error text.
        if (const auto* network = error->as<CorlaError::Network>()) {
            texts.push_back(network->description);
        }
        for (const auto& line : log.all()) {
            texts.push_back(line);
        }
        for (const std::string& text : texts) {
            for (const std::string& forbidden : {person, std::string("libreview"), std::string("https"),
                                                 std::string("llu/"), peer.account.email}) {
                EXPECT_EQ(text.find(forbidden), std::string::npos) << text;
            }
        }
    }
}

TEST_F(ResponseRules, AnUncompressedBodyBeyondTheLimitIsNotTakenIn)
{
    auto client = signedIn();
    // The answer announces a body one byte beyond the limit and sends its first bytes: the
    // client gives up on it at once instead of taking it in.
    PeerResponse huge = answer(R"({"status":0,"data":[)");
    huge.declaredLength = largestBody + 1;
    peer.enqueue("/llu/connections", huge);
    EXPECT_EQ(errorOf(run(client->connections())), CorlaError::decoding("LibreLinkUp’s response isn’t valid JSON."));

    PeerResponse huge429 = answer(R"({"status":429})", 429);
    // The body is refused for its declared length, yet the status still makes this a rate limit
    // and the header still supplies the 30 s. An oversized answer must not turn into a decoding
    // error here.
    huge429.declaredLength = largestBody + 1;
    huge429.headers.append(std::pair<QByteArray, QByteArray>("Retry-After", "30"));
    peer.enqueue("/llu/connections", huge429);
    EXPECT_EQ(errorOf(run(client->connections())), CorlaError::rateLimited(30.0)) << "judged by status and headers";
    clock.advance(30);
    EXPECT_TRUE(run(client->connections()).has_value()) << "the next answer is read as usual";
}

/// The loopback peer in a process of its own (see PeerProcess.cpp), so that the memory of
/// this process is the client's: the peer's TLS buffers and queued chunks stay over there.
class PeerProcess {
public:
    // Starts the peer and reads its greeting: a line such as "port 4433", the certificate's PEM
    // lines, then "ready". If it exits or stays silent for 30 s, the loop ends without a
    // certificate and isReady() is false, so callers must check that first.
    PeerProcess()
    {
        process_.start(QStringLiteral(QB_PEER_PROCESS), {});
        QByteArray pem;
        while (process_.waitForReadyRead(30'000) || process_.canReadLine()) {
            while (process_.canReadLine()) {
                const QByteArray line = process_.readLine();
                if (line.startsWith("port ")) {
                    port_ = static_cast<quint16>(line.mid(5).trimmed().toUInt());
                } else if (line.trimmed() == "ready") {
                    certificate_ = QSslCertificate(pem, QSsl::Pem);
                    return;
                } else {
                    // Any line that is neither the port nor "ready" counts as part of the
                    // certificate, so the peer must not print anything else before "ready".
                    pem += line;
                }
            }
        }
    }
    ~PeerProcess()
    {
        // Closing the peer's input tells it to finish. If it hasn't done so within 10 s it is
        // killed, and the second wait makes sure it is gone before the QProcess is destroyed.
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10'000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    bool isReady() const { return port_ != 0 && !certificate_.isNull(); }
    // The new session trusts the certificate that the peer printed, so it is usable only once
    // isReady() holds.
    std::shared_ptr<LibreLinkUpSession> makeSession() const { return makeLoopbackSession(port_, {certificate_}); }
    /// Body bytes of the endless answer sent so far.
    qint64 bytesStreamed()
    {
        process_.write("streamed\n");
        // Lines already buffered are taken first, because waiting for new data could time out
        // although the reply is there. Other lines are skipped, and -1 means that no reply came.
        while (process_.canReadLine() || process_.waitForReadyRead(10'000)) {
            const QByteArray line = process_.readLine();
            if (line.startsWith("streamed ")) {
                return line.mid(9).trimmed().toLongLong();
            }
        }
        return -1;
    }

private:
    QProcess process_;
    quint16 port_ = 0;
    QSslCertificate certificate_;
};

// An uncompressed answer without a length (chunked) that never ends is refused as soon as it
// passes the body limit, not after tens of MiB have been buffered.
TEST_F(ResponseRules, AnEndlessAnswerWithoutALengthIsRefusedAtTheBodyLimit)
{
    PeerProcess remote;
    ASSERT_TRUE(remote.isReady()) << "the peer process did not start";
    auto client = LibreLinkUpClient::make(harness.credentials(), {}, remote.makeSession(), clockFunctions(), guard);
    ASSERT_TRUE(run(client->signIn()).has_value());
    // Measured after the sign-in, so that the memory for setting up the session and TLS is already
    // in the base value and the growth is due to the endless answer.
    const long before = peakResidentKiB(true);
    EXPECT_EQ(errorOf(run(client->connections())), CorlaError::decoding("LibreLinkUp’s response isn’t valid JSON."));
    const long growth = peakResidentKiB(false) - before;
    const qint64 streamed = remote.bytesStreamed();
    // What the peer got out before the client hung up: the limit, plus what the loopback's
    // socket buffers held.
    EXPECT_GT(streamed, largestBody) << "bytes streamed";
    EXPECT_LT(streamed, 8 * largestBody) << "bytes streamed";
    // The limit is 81920 KiB, that is 80 MiB, because the readings are in KiB.
    EXPECT_LT(growth, 80 * 1024) << "peak growth in KiB";
    RecordProperty("bytesStreamed", std::to_string(streamed));
    RecordProperty("peakGrowthKiB", std::to_string(growth));
    EXPECT_TRUE(run(client->connections()).has_value()) << "the next answer is read as usual";
}

// Leaves a request unanswered, moves the clock as a sleep would, and expects the ordinary timeout
// error.
TEST_F(ResponseRules, TimeLimitsCountTheTimeTheComputerSlept)
{
    struct Case {
        const char* name;
        double slept;
    };
    // A request that was under way when the computer went to sleep, and that no answer will
    // ever reach: Qt's own timers stopped during the sleep, the continuous clock did not.
    const Case cases[] = {{"15 s without data", 15}, {"25 s in all", 25}, {"an hour", 3600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto client = signedIn();
        PeerResponse held;
        held.hold = true;
        peer.enqueue("/llu/connections", held);
        auto task = client->connections();
        // Earlier rows have already asked for this path, so the wait below looks for one request
        // more than before.
        const int asked = peer.countOf("/llu/connections");
        ASSERT_TRUE(waitUntil([&] { return peer.countOf("/llu/connections") == asked + 1; }));
        clock.suspend(c.slept);
        // Three real seconds are far less than the shortest limit of 15 s. A request that ends in
        // that time was ended by the continuous clock and not by an ordinary timer running out.
        const auto result = TestSupport::runTask(std::move(task), std::chrono::seconds(3));
        ASSERT_TRUE(result) << "the request ended on wake";
        EXPECT_EQ(errorOf(*result), CorlaError::network("The request to LibreLinkUp timed out."));
    }
}

} // namespace
