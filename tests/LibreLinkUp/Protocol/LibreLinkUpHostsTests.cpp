/*
 * Pins down the text rules a LibreLinkUp request depends on: a region code is normalised, picks a
 * server or host, and the host is joined with a path into a URL. Further tests fix how HTTP dates,
 * account id digests and app versions are read. Malformed region text falls back to the worldwide
 * server or host, while malformed dates and versions give no value. The tests share only one
 * constant string and can run in any order.
 */
#include "LibreLinkUp/Protocol/AccountIDDigest.h"
#include "LibreLinkUp/Protocol/AppVersion.h"
#include "LibreLinkUp/Protocol/HTTPDate.h"
#include "LibreLinkUp/Protocol/LibreLinkUpHosts.h"
#include "LibreLinkUp/Protocol/LibreLinkUpServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

using namespace LibreLinkUp;

namespace {

// One character over the longest code that normalizeRegion accepts: sixteen pass in the table
// below, seventeen give nothing.
const std::string seventeen(17, 'a');

TEST(LibreLinkUpRegion, NormalisesOnlyShortLowerCaseAlphanumericCodes)
{
    // White space is trimmed only at the ends, so " EU\n" becomes "eu" but "e u" is refused. Text
    // that is blank after trimming counts as no region, just like a missing one.
    const struct {
        std::optional<std::string> input;
        std::optional<std::string> expected;
    } cases[] = {
        {" EU\n", "eu"},
        {"de1", "de1"},
        {std::string(16, 'x'), std::string(16, 'x')},
        {seventeen, std::nullopt},
        {"de-1", std::nullopt},
        {"e u", std::nullopt},
        {"\xC3\xBC", std::nullopt}, // ü
        {"", std::nullopt},
        {"   ", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // The view points into the table's own string, which outlives the call. A missing input
        // must stay nullopt and not turn into an empty view, as both are separate cases.
        const auto view = c.input ? std::optional<std::string_view>(*c.input) : std::nullopt;
        EXPECT_EQ(normalizeRegion(view), c.expected) << c.input.value_or("<none>");
    }
}

TEST(LibreLinkUpServer, RegionPicksServerAndRawValuesRoundTrip)
{
    EXPECT_EQ(serverForRegion(" Ru "), LibreLinkUpServer::russia);
    EXPECT_EQ(serverForRegion("CN"), LibreLinkUpServer::china);
    EXPECT_EQ(serverForRegion("eu"), LibreLinkUpServer::global);
    EXPECT_EQ(serverForRegion(""), LibreLinkUpServer::global);
    EXPECT_EQ(serverForRegion(std::nullopt), LibreLinkUpServer::global);

    for (LibreLinkUpServer server : allServers) {
        // Looping over allServers covers a newly listed server too, provided its raw value, JSON
        // form and region code all lead back to it.
        EXPECT_EQ(serverFromRawValue(rawValue(server)), server);
        const nlohmann::json json = server;
        EXPECT_EQ(json.get<LibreLinkUpServer>(), server);
        // The region a server stands for leads back to the same server.
        const auto region = regionCode(server);
        EXPECT_EQ(serverForRegion(region ? std::optional<std::string_view>(*region) : std::nullopt), server);
    }
    // Raw values are matched by exact case, unlike region codes. The JSON form throws on an
    // unknown name or a number instead of falling back to global.
    EXPECT_EQ(serverFromRawValue("Global"), std::nullopt);
    EXPECT_THROW(nlohmann::json("europe").get<LibreLinkUpServer>(), nlohmann::json::exception);
    EXPECT_THROW(nlohmann::json(1).get<LibreLinkUpServer>(), nlohmann::json::exception);
    EXPECT_EQ(title(LibreLinkUpServer::global), QStringLiteral("Worldwide"));
    EXPECT_EQ(title(LibreLinkUpServer::russia), QStringLiteral("Russia"));
    EXPECT_EQ(title(LibreLinkUpServer::china), QStringLiteral("China"));
}

TEST(LibreLinkUpHosts, HostForRegion)
{
    const LibreLinkUpHostTable hosts;
    EXPECT_EQ(hostFor(std::nullopt), hosts.global);
    EXPECT_EQ(hostFor(""), hosts.global);
    // A malformed code must not end up in a host name, so it gives the worldwide host.
    EXPECT_EQ(hostFor("e u"), hosts.global);
    EXPECT_EQ(hostFor(seventeen), hosts.global);
    EXPECT_EQ(hostFor("RU"), hosts.russia);
    EXPECT_EQ(hostFor("cn"), hosts.china);
    // A well-formed code without a table entry is placed in the host name after normalising: " EU2
    // " gives api-eu2.
    EXPECT_EQ(hostFor("eu"), "api-eu.libreview.io");
    EXPECT_EQ(hostFor(" EU2 "), "api-eu2.libreview.io");
}

TEST(LibreLinkUpHosts, ServiceURLUsesHttpsHostAndPathOnly)
{
    const QUrl url = serviceURL("cn", connectionsPath);
    EXPECT_EQ(url.scheme(), "https");
    EXPECT_EQ(url.host().toStdString(), LibreLinkUpHostTable{}.china);
    EXPECT_EQ(url.path(QUrl::FullyEncoded), "/llu/connections");
    // QUrl reports -1 when the URL names no port, so https uses its default.
    EXPECT_EQ(url.port(), -1);
    EXPECT_FALSE(url.hasQuery());
    EXPECT_FALSE(url.hasFragment());

    // An encoded person id stays encoded: its slash must not become a path separator.
    const QUrl graph = serviceURL(std::nullopt, graphPath("ab/c d"));
    EXPECT_EQ(graph.toString(QUrl::FullyEncoded), "https://api.libreview.io/llu/connections/ab%2Fc%20d/graph");
}

TEST(LibreLinkUpPaths, GraphPathPercentEncodesAllButUnreservedBytes)
{
    EXPECT_EQ(graphPath("ab/c d"), "/llu/connections/ab%2Fc%20d/graph");
    EXPECT_EQ(graphPath("3f2a-11c0"), "/llu/connections/3f2a-11c0/graph");
    EXPECT_EQ(graphPath("Az09-._~"), "/llu/connections/Az09-._~/graph");
    // Encoding works byte by byte: the percent sign itself becomes %25, and the two UTF-8 bytes of
    // ü become %C3%BC.
    EXPECT_EQ(graphPath("%?#\xC3\xBC"), "/llu/connections/%25%3F%23%C3%BC/graph");
    // The explicit length 3 keeps the NUL byte in the string; without it the id would end after
    // "a".
    EXPECT_EQ(graphPath(std::string("a\0b", 3)), "/llu/connections/a%00b/graph");
}

TEST(LibreLinkUpHTTPDate, AcceptsOnlyThePreferredForm)
{
    constexpr double expected = 784'111'777; // 1994-11-06 08:49:37 UTC
    EXPECT_EQ(parseHTTPDate("Sun, 06 Nov 1994 08:49:37 GMT"), expected);
    EXPECT_EQ(parseHTTPDate(" \tSun, 06 Nov 1994 08:49:37 GMT  "), expected);
    // The leap day's last second, one before 1 March 2024 begins at 1'709'251'200.
    EXPECT_EQ(parseHTTPDate("Thu, 29 Feb 2024 23:59:59 GMT"), 1'709'251'199);
    // The first two are the older HTTP date forms. Spaces and tabs around the date are trimmed,
    // yet a trailing newline is refused, as are a one-digit day and a lower-case month.
    for (const char* refused : {
             "Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994",
             "Sun, 06 Nov 1994 08:49:37 GMT\n", "Sun, 6 Nov 1994 08:49:37 GMT",
             "Sun, 06 nov 1994 08:49:37 GMT", "Sun, 06 Nov 1994 08:49:37 UTC",
             "Sun, 31 Nov 1994 08:49:37 GMT", "Sun, 06 Nov 1994 24:00:00 GMT",
             "Sun, 06 Nov 1994 08:60:37 GMT", "Fri, 29 Feb 2023 10:00:00 GMT",
             "Xyz, 06 Nov 1994 08:49:37 GMT", "", "Sun, 06 Nov 1994 08:49:37 GMTX"}) {
        EXPECT_EQ(parseHTTPDate(refused), std::nullopt) << refused;
    }
}

TEST(LibreLinkUpAccountID, DigestIsLowerCaseHexSHA256OfTheIdAsReceived)
{
    EXPECT_EQ(accountIDDigest("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(accountIDDigest(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // No trimming: a space changes the digest.
    EXPECT_NE(accountIDDigest("abc "), accountIDDigest("abc"));
    const std::string digest = accountIDDigest("\xC3\xBC-1f2e");
    // SHA-256 yields 32 bytes, so 64 hex digits whatever the length of the id.
    EXPECT_EQ(digest.size(), 64u);
    EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(LibreLinkUpVersions, WellFormedVersions)
{
    // One to four pieces of one to five digits pass; a fifth piece, a sixth digit or an empty
    // piece does not.
    for (const char* good : {"4.16.0", "4.16.0.1", "4", "99999.0"})
        EXPECT_TRUE(isWellFormedVersion(good)) << good;
    for (const char* bad : {"4.16.0.1.2", "123456", "4..0", "", " 4.16", "4.16a", "4.16.", ".4", "-4"})
        EXPECT_FALSE(isWellFormedVersion(bad)) << bad;
}

TEST(LibreLinkUpVersions, CompareNumericallyPieceByPiece)
{
    EXPECT_EQ(compareVersions("4.16.0", "4.16"), std::strong_ordering::equal);
    // As text "4.9" would sort after "4.16"; as numbers 9 is less than 16.
    EXPECT_EQ(compareVersions("4.9", "4.16"), std::strong_ordering::less);
    EXPECT_EQ(compareVersions("10.0", "9.9"), std::strong_ordering::greater);
    EXPECT_EQ(compareVersions("4.16.0.1", "4.16.0"), std::strong_ordering::greater);
    // An empty piece is skipped, not read as zero: 4.0.16 would be less than 4.16. A piece that is
    // no number, or too large for 64 bits as below, adds nothing.
    EXPECT_EQ(compareVersions("4..16", "4.16"), std::strong_ordering::equal);
    EXPECT_EQ(compareVersions("4.x", "4.0"), std::strong_ordering::equal);
    EXPECT_EQ(compareVersions("4.99999999999999999999", "4"), std::strong_ordering::equal);
}

TEST(LibreLinkUpVersions, NewestOfTheWellFormed)
{
    using V = std::optional<std::string>;
    EXPECT_EQ(newestVersion("4.20.0", "4.16.0"), V("4.20.0"));
    EXPECT_EQ(newestVersion("4.16.0", "4.20.0"), V("4.20.0"));
    EXPECT_EQ(newestVersion(std::nullopt, "4.16.0"), V("4.16.0"));
    EXPECT_EQ(newestVersion("bogus", std::nullopt), std::nullopt);
    // Five pieces are malformed, so this version drops out before comparing and the lower 4.15
    // wins.
    EXPECT_EQ(newestVersion("4.16.0.1.2", "4.15"), V("4.15"));
    // Equal versions return the first argument in its own spelling.
    EXPECT_EQ(newestVersion("4.16", "4.16.0"), V("4.16"));
    EXPECT_EQ(newestVersion(std::nullopt, std::nullopt), std::nullopt);
}

} // namespace
