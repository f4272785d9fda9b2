/*
 * Runs the client against a loopback peer and judges it by the requests that peer records: none
 * when its certificate is not trusted, and no Cookie header after it has set a cookie.
 */
#include "LibreLinkUp/Client/ClientFixture.h"

#include <gtest/gtest.h>

using corla::CorlaError;
using namespace LibreLinkUp;
using namespace LibreLinkUp::Testing;

namespace {

using Session = ClientTest;

TEST_F(Session, APeerWhoseCertificateIsNotTrustedGetsNoRequest)
{
    auto untrusting = makeLoopbackSession(peer.port(), {});
    auto client = LibreLinkUpClient::make(harness.credentials(), {}, untrusting, clockFunctions(), guard);
    auto error = errorOf(run(client->signIn()));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), CorlaError::Kind::network);
    EXPECT_TRUE(peer.requests().empty()) << "the password never left";
}

TEST_F(Session, CookiesAreNeitherKeptNorSent)
{
    PeerResponse withCookie = PeerResponse::json(R"({"status":0,"data":[]})");
    withCookie.headers.append(std::pair<QByteArray, QByteArray>("Set-Cookie", "session=abc; Path=/; Secure"));
    auto client = makeClient();
    ASSERT_TRUE(run(client->signIn()));
    // Two calls are needed, because the cookie could only come back on a request sent after the
    // reply that set it.
    peer.enqueue("/llu/connections", withCookie);
    ASSERT_TRUE(run(client->connections()));
    ASSERT_TRUE(run(client->connections()));
    EXPECT_TRUE(peer.requests().back().header("Cookie").isEmpty());
}

} // namespace
