#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace LibreLinkUp {
class LibreLinkUpSession;
}

// A loopback HTTPS server that speaks the LibreLinkUp protocol, for tests and benchmarks.
// The client reaches it as it would the service, through a session whose proxy is the peer:
// the peer first acts as a CONNECT proxy (so the client asks for the service's real host
// names and no name is ever looked up), then serves HTTP/1.1 over TLS with a certificate
// made for the process at start. The session trusts that certificate alone, so a request
// that ever missed the peer would fail its TLS handshake before sending a byte. This lives
// in a library of its own that only tests and benchmarks link: the product holds no way
// to route the client elsewhere or to trust another certificate.
namespace LibreLinkUp::Testing {

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

/// One request as the peer received it.
struct PeerRequest {
    QByteArray host;   // the host the client tunnelled to
    QByteArray method;
    QByteArray path;
    HeaderList headers; // in the order received
    QByteArray body;

    /// The first header of that name (any letter case), or null.
    QByteArray header(const QByteArray& name) const;
    bool isSignIn() const { return method == "POST" && path == "/llu/auth/login"; }
};

/// One answer. `status` is the HTTP status; `headers` are sent after the peer's own.
struct PeerResponse {
    int status = 200;
    QByteArray body;
    HeaderList headers;
    bool gzip = false;
    /// A slow drip: the body goes out in pieces of this many bytes, one per interval.
    int dripBytes = 0;
    int dripIntervalMs = 0;
    /// Never answered: the client has to give up or be cancelled.
    bool hold = false;
    /// The Content-Length announced, when it is to differ from the body sent.
    std::optional<qint64> declaredLength;
    /// Sent chunked, without a length: the body and then filler chunks for as long as the
    /// client reads (a broken or hostile answer that never ends).
    bool endlessChunks = false;

    /// HTTP 200 (or `status`) with a JSON body.
    static PeerResponse json(const std::string& body, int status = 200);
};

/// What the stand-in service knows: one account and the people who share with it.
struct FakeAccount {
    std::string email = "follower@example.com";
    std::string password = "correct horse";
    std::string userID = "user-7f3c";
    /// The account's region: a sign-in anywhere else is redirected here. Absent = global.
    std::optional<std::string> region;
    /// Lifetime written into every ticket, in milliseconds.
    double ticketDurationMs = 3'600'000;
};

struct FakePerson {
    std::string patientID = "patient-1";
    std::string firstName = "Ada";
    std::string lastName = "Lovelace";
    double latestMgdL = 112;
};

class TestPeer : public QTcpServer {
public:
    using Handler = std::function<std::optional<PeerResponse>(const PeerRequest&)>;

    TestPeer();
    ~TestPeer() override;

    quint16 port() const { return serverPort(); }
    /// The certificate the peer presents; a session trusts only this one once routed.
    static QSslCertificate certificate();
    /// A session as the product makes one, with this peer as its proxy and trusting only
    /// the peer's certificate.
    std::shared_ptr<LibreLinkUpSession> makeSession() const;

    // --- the stand-in service ---
    FakeAccount account;
    std::vector<FakePerson> people{FakePerson{}};
    /// The app version the service demands; requests with an older "version" get 920.
    std::optional<std::string> requiredVersion;
    /// Readings of a graph answer are dated from this clock (seconds since 1970).
    std::function<double()> serviceNow;
    /// When set, every answer carries a Date header of `dateNow() + dateSkew`.
    std::function<double()> dateNow;
    double dateSkew = 0;
    /// Host names that "do not exist": the tunnel to them is refused as not found.
    QSet<QByteArray> unknownHosts;
    /// Attach a renewed ticket to the next data answers.
    bool renewTicketOnData = false;
    /// Bytes of every answer compressed with gzip.
    bool gzipEverything = false;

    /// Closes every open connection, so that the next request opens a new tunnel (and meets
    /// `unknownHosts`).
    void dropConnections();
    /// Forgets every ticket issued so far: their next use is answered with HTTP 401.
    void revokeTickets() { validTokens_.clear(); }

    // --- scripting ---
    /// Answers the next request whose path starts with `pathPrefix` with `response`,
    /// instead of the service. Scripted answers are used in the order given.
    void enqueue(const QByteArray& pathPrefix, PeerResponse response);
    /// Consulted before the service for every request; an answer given wins.
    Handler handler;

    // --- what happened ---
    const std::vector<PeerRequest>& requests() const { return requests_; }
    int signInCount() const;
    int countOf(const QByteArray& pathPrefix) const;
    /// Tokens handed out so far, newest last.
    const std::vector<std::string>& issuedTokens() const { return issued_; }
    /// Body bytes sent so far in endless chunked answers.
    qint64 bytesStreamed() const { return *streamed_; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Connection;
    void onReadable(Connection& connection);
    void serve(Connection& connection, PeerRequest request);
    PeerResponse answer(const PeerRequest& request);
    PeerResponse serviceAnswer(const PeerRequest& request);
    void write(Connection& connection, const PeerResponse& response);

    std::deque<std::pair<QByteArray, PeerResponse>> scripted_;
    std::vector<PeerRequest> requests_;
    std::vector<std::string> issued_;
    std::vector<std::string> validTokens_;
    std::map<qintptr, std::unique_ptr<Connection>> connections_;
    qintptr nextConnectionID_ = 0;
    std::shared_ptr<qint64> streamed_ = std::make_shared<qint64>(0);
};

/// A session as the product makes one, sent through the proxy on 127.0.0.1:`port` and
/// trusting `certificates` alone (none: it trusts nobody).
std::shared_ptr<LibreLinkUpSession> makeLoopbackSession(quint16 port, const QList<QSslCertificate>& certificates);

/// A gzip stream of `data`.
QByteArray gzipCompress(const QByteArray& data);

} // namespace LibreLinkUp::Testing
