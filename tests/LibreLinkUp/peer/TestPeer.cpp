#include "LibreLinkUp/peer/TestPeer.h"

#include "LibreLinkUp/Protocol/AccountIDDigest.h"
#include "LibreLinkUp/Protocol/AppVersion.h"
#include "LibreLinkUp/Protocol/LibreLinkUpHosts.h"
#include "LibreLinkUp/Client/LibreLinkUpSession.h"

#include <QDateTime>
#include <QFile>
#include <QHostAddress>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QPointer>
#include <QProcess>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <nlohmann/json.hpp>
#include <zlib.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace LibreLinkUp::Testing {

namespace {

struct Identity {
    QSslCertificate certificate;
    QSslKey key;
};

// Throws where the file cannot be opened, so a broken setup stops here and not later as an empty
// certificate.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + path.toStdString());
    }
    return file.readAll();
}

/// A self-signed certificate for the service's host names, made once per process with the
/// openssl tool; the key never leaves the temporary folder it is made in.
const Identity& identity()
{
    // The static makes the openssl run happen on the first call only; if it throws, the next call
    // tries again. The folder is deleted when the lambda returns, so both files have to be read
    // before that.
    static const Identity made = [] {
        QTemporaryDir dir;
        if (!dir.isValid()) {
            throw std::runtime_error("no temporary folder for the test certificate");
        }
        const LibreLinkUpHostTable hosts = hostTable();
        const QString names = QStringLiteral("subjectAltName=DNS:%1,DNS:*%2,DNS:%3,DNS:%4,IP:127.0.0.1")
                                  .arg(QString::fromStdString(hosts.global), QString::fromStdString(hosts.regionalSuffix),
                                       QString::fromStdString(hosts.russia), QString::fromStdString(hosts.china));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                       QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=LibreLinkUp test peer"), QStringLiteral("-addext"), names,
                       QStringLiteral("-keyout"), dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
                       dir.filePath(QStringLiteral("cert.pem"))});
        // Blocks for up to 30 seconds. A tool that is not installed ends up here as well, because
        // waiting for a process that did not start returns false.
        if (!openssl.waitForFinished(30'000) || openssl.exitCode() != 0) {
            throw std::runtime_error("openssl could not make the test certificate: "
                                     + openssl.readAllStandardError().toStdString());
        }
        Identity id;
        id.certificate = QSslCertificate(readFile(dir.filePath(QStringLiteral("cert.pem"))), QSsl::Pem);
        id.key = QSslKey(readFile(dir.filePath(QStringLiteral("key.pem"))), QSsl::Ec, QSsl::Pem);
        // Qt reports unusable PEM data as a null object and not as an error, so it has to be asked
        // for.
        if (id.certificate.isNull() || id.key.isNull()) {
            throw std::runtime_error("the test certificate could not be read");
        }
        return id;
    }();
    return made;
}

// Codes without an entry still get a phrase, so a test may send any number: 418 goes out as "418
// Status".
QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

QByteArray httpDate(double seconds)
{
    const auto when = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::floor(seconds)), Qt::UTC);
    return QLocale::c().toString(when, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1();
}

// The month, day and hour are not padded and the clock has twelve hours: 1702803900 becomes
// "12/17/2023 9:05:00 AM".
std::string factoryTimestamp(double seconds)
{
    const auto when = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::floor(seconds)), Qt::UTC);
    return QLocale::c().toString(when, QStringLiteral("M/d/yyyy h:mm:ss AP")).toStdString();
}

// Both time stamps carry the same UTC text, so answers built from this show no offset between
// them.
nlohmann::json measurement(double at, double mgdL)
{
    return {{"FactoryTimestamp", factoryTimestamp(at)},
            {"Timestamp", factoryTimestamp(at)},
            {"ValueInMgPerDl", mgdL},
            {"TrendArrow", 3},
            {"GlucoseUnits", 1}};
}

// The sensor was activated five days, or 432'000 seconds, before now. The cast makes the JSON
// carry an integer and not a floating number.
nlohmann::json sensorJSON(double now)
{
    return {{"sn", "0M0000TEST"}, {"a", static_cast<std::int64_t>(now - 5 * 86'400)}, {"w", 60}};
}

// The latest reading is 40 seconds old; the graph in serviceAnswer counts back from the same
// moment.
nlohmann::json connectionJSON(const FakePerson& person, double now)
{
    return {{"patientId", person.patientID},
            {"firstName", person.firstName},
            {"lastName", person.lastName},
            {"targetLow", 70},
            {"targetHigh", 180},
            {"uom", 1},
            {"sensor", sensorJSON(now)},
            {"glucoseMeasurement", measurement(now - 40, person.latestMgdL)}};
}

// Taking a json parameter lets callers pass nested braces, which turn into an object on the way
// in; a bare braced list has no dump() to call.
std::string dumpJSON(const nlohmann::json& json)
{
    return json.dump();
}

} // namespace

// The state of one client connection. The buffer holds bytes received but not yet used, and the
// host is the one named in CONNECT, which later requests on the connection take over. The socket
// is a plain pointer: the disconnected handler or the peer's destructor deletes it.
struct TestPeer::Connection {
    qintptr id = 0;
    QSslSocket* socket = nullptr;
    QByteArray buffer;
    QByteArray host;
    bool tunnelled = false;
};

// Letter case is ignored and the first match wins. A missing header and one with an empty value
// both give empty bytes.
QByteArray PeerRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

PeerResponse PeerResponse::json(const std::string& body, int status)
{
    PeerResponse response;
    response.status = status;
    response.body = QByteArray::fromStdString(body);
    return response;
}

QByteArray gzipCompress(const QByteArray& data)
{
    z_stream stream{};
    // 15 is the largest window zlib offers, and the added 16 asks for a gzip header and trailer in
    // place of the zlib ones, to match the Content-Encoding sent by write.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH can take the
    // whole input; the surplus is cut off at the end.
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(data.size()))) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    // Released before the result is looked at, so the throw below does not leave the stream's
    // memory behind.
    deflateEnd(&stream);
    if (result != Z_STREAM_END) {
        throw std::runtime_error("deflate failed");
    }
    out.resize(static_cast<qsizetype>(stream.total_out));
    return out;
}

// The certificate is made before listening, so a failing or slow openssl run shows up here and not
// in the middle of the first handshake.
TestPeer::TestPeer()
{
    (void)identity();
    // Port 0 lets the system choose a free port, so several peers can run side by side;
    // makeSession asks for the number with serverPort().
    if (!listen(QHostAddress::LocalHost, 0)) {
        throw std::runtime_error("the test peer cannot listen on 127.0.0.1");
    }
}

TestPeer::~TestPeer()
{
    close();
    for (auto& [id, connection] : connections_) {
        // The signals are cut first: abort() would otherwise emit disconnected, whose handler
        // erases from the map this loop is walking.
        connection->socket->disconnect();
        connection->socket->abort();
        delete connection->socket;
    }
}

void TestPeer::dropConnections()
{
    // Closing may erase a connection at once: close from a copy.
    std::vector<QPointer<QSslSocket>> sockets;
    for (auto& [id, connection] : connections_) {
        sockets.emplace_back(connection->socket);
    }
    for (const auto& socket : sockets) {
        // A QPointer turns null when its socket is deleted, so one that has gone in the meantime
        // is passed over.
        if (socket) {
            // Unlike abort(), this lets data already written go out before the connection closes.
            socket->disconnectFromHost();
        }
    }
}

QSslCertificate TestPeer::certificate()
{
    return identity().certificate;
}

std::shared_ptr<LibreLinkUpSession> TestPeer::makeSession() const
{
    return makeLoopbackSession(serverPort(), {certificate()});
}

std::shared_ptr<LibreLinkUpSession> makeLoopbackSession(quint16 port, const QList<QSslCertificate>& certificates)
{
    // The session takes its TLS settings from the process's default when it is made: made
    // under a default that trusts `certificates` alone, it keeps trusting only those.
    const QSslConfiguration previous = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = previous;
    trusting.setCaCertificates(certificates);
    QSslConfiguration::setDefaultConfiguration(trusting);
    auto session = LibreLinkUpSession::makeURLSession();
    // Put back at once, so sockets made later in this process do not inherit the narrow trust.
    QSslConfiguration::setDefaultConfiguration(previous);
    // With an HTTP proxy set, an HTTPS request starts with a CONNECT that names the real host. The
    // client therefore need not resolve that host, and the peer learns which one was meant.
    session->manager().setProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QHostAddress(QHostAddress::LocalHost).toString(), port));
    return session;
}

// Each response serves one request and is then gone. Responses are tried in the order they were
// added, and a prefix fits all paths that begin with it, so a longer path can use up a response
// meant for a shorter one.
void TestPeer::enqueue(const QByteArray& pathPrefix, PeerResponse response)
{
    scripted_.emplace_back(pathPrefix, std::move(response));
}

// Counts attempts and not successes: a sign-in that is redirected and repeated on the right host
// counts twice.
int TestPeer::signInCount() const
{
    int n = 0;
    for (const auto& r : requests_) {
        n += r.isSignIn() ? 1 : 0;
    }
    return n;
}

// Requests are recorded before they are answered, so refused and held ones count too.
int TestPeer::countOf(const QByteArray& pathPrefix) const
{
    int n = 0;
    for (const auto& r : requests_) {
        n += r.path.startsWith(pathPrefix) ? 1 : 0;
    }
    return n;
}

void TestPeer::incomingConnection(qintptr descriptor)
{
    auto connection = std::make_unique<Connection>();
    connection->id = ++nextConnectionID_;
    connection->socket = new QSslSocket();
    if (!connection->socket->setSocketDescriptor(descriptor)) {
        delete connection->socket;
        return;
    }
    // Certificate and key are only set here; the connection stays plain until onReadable has
    // answered the CONNECT.
    connection->socket->setLocalCertificate(identity().certificate);
    connection->socket->setPrivateKey(identity().key);
    connection->socket->setProtocol(QSsl::TlsV1_2OrLater);
    connection->socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    Connection* raw = connection.get();
    QObject::connect(raw->socket, &QSslSocket::readyRead, this, [this, raw] { onReadable(*raw); });
    // The handler keeps the id and looks the connection up, so it does nothing if the entry has
    // already gone.
    QObject::connect(raw->socket, &QSslSocket::disconnected, this, [this, id = raw->id] {
        auto it = connections_.find(id);
        if (it != connections_.end()) {
            // Deleted later because the socket is still emitting the signal that led here.
            it->second->socket->deleteLater();
            connections_.erase(it);
        }
    });
    // Moving the owner into the map does not move the object, so the raw pointer held by the
    // readyRead handler stays good until the entry is erased.
    connections_.emplace(raw->id, std::move(connection));
}

// Data arrives in pieces of any size, so it is gathered in the buffer and the loop takes out as
// many complete requests as there are; an incomplete one waits for the next signal.
void TestPeer::onReadable(Connection& connection)
{
    connection.buffer += connection.socket->readAll();
    for (;;) {
        const qsizetype end = connection.buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            return;
        }
        // Splitting at the line feed leaves a carriage return on each line, which the trimming
        // removes. value() gives an empty entry where a part is missing, so a malformed first line
        // does not read past the list.
        const QList<QByteArray> lines = connection.buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        if (!connection.tunnelled) {
            // The proxy step: "CONNECT host:443 HTTP/1.1".
            connection.buffer.remove(0, end + 4);
            const QByteArray target = first.value(1);
            // Cuts off the port at the last colon: "host:443" gives "host".
            connection.host = target.left(target.lastIndexOf(':'));
            // Hosts listed in unknownHosts are refused at the proxy step, so a test can make one
            // host unreachable while the others still answer.
            if (first.value(0) != "CONNECT" || unknownHosts.contains(connection.host)) {
                connection.socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
                connection.socket->disconnectFromHost();
                return;
            }
            connection.tunnelled = true;
            connection.socket->write("HTTP/1.1 200 Connection established\r\n\r\n");
            // Must follow the plain reply: the client starts its handshake only after the 200, and
            // that reply has to reach it unencrypted. From here on readAll() returns decrypted
            // bytes.
            connection.socket->startServerEncryption();
            continue;
        }
        PeerRequest request;
        request.host = connection.host;
        request.method = first.value(0);
        request.path = first.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            // Skips lines without a colon or without a name before it.
            if (colon <= 0) {
                continue;
            }
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            if (line.left(colon).trimmed().compare("content-length", Qt::CaseInsensitive) == 0) {
                length = line.mid(colon + 1).trimmed().toLongLong();
            }
        }
        // The body is not complete yet. Nothing has been removed, so the head is parsed again when
        // more arrives: with its blank line found at 200 and a length of 50, the buffer must hold
        // 254 bytes.
        if (connection.buffer.size() < end + 4 + length) {
            return;
        }
        request.body = connection.buffer.mid(end + 4, length);
        // Taken out before serving, so the next pass starts exactly at a request that followed in
        // the same read.
        connection.buffer.remove(0, end + 4 + length);
        serve(connection, std::move(request));
    }
}

void TestPeer::serve(Connection& connection, PeerRequest request)
{
    // Recorded first, so a handler that looks at the counts already finds this request in them.
    requests_.push_back(request);
    write(connection, answer(requests_.back()));
}

PeerResponse TestPeer::answer(const PeerRequest& request)
{
    if (handler) {
        // A handler that returns nothing passes the request on to the scripted responses and then
        // to the service.
        if (auto given = handler(request)) {
            return *given;
        }
    }
    for (auto it = scripted_.begin(); it != scripted_.end(); ++it) {
        if (request.path.startsWith(it->first)) {
            // Moved out before the erase, which destroys the entry; returning at once also keeps
            // the loop from using the invalid iterator.
            PeerResponse response = std::move(it->second);
            scripted_.erase(it);
            return response;
        }
    }
    return serviceAnswer(request);
}

// The checks run in a fixed order: app version, sign-in, path, then authorization, so too old a
// version is refused even at sign-in. The refusals with status 920 and 2 go out as HTTP 200 with
// the code in the body, while a missing authorization or an unknown path also sets the HTTP
// status.
PeerResponse TestPeer::serviceAnswer(const PeerRequest& request)
{
    const double now = serviceNow ? serviceNow() : static_cast<double>(QDateTime::currentSecsSinceEpoch());
    if (requiredVersion) {
        const QByteArray sent = request.header("version");
        if (compareVersions(sent.toStdString(), *requiredVersion) == std::strong_ordering::less) {
            return PeerResponse::json(dumpJSON({{"status", 920}, {"data", {{"minimumVersion", *requiredVersion}}}}));
        }
    }
    // Each call issues a new token, numbered from the count so far, and adds it to the valid ones;
    // earlier tokens are not withdrawn here. The duration is in milliseconds and the expiry in
    // seconds, hence the division: 15'552'000'000 ms puts the expiry 15'552'000 s, or 180 days,
    // after now.
    const auto ticket = [&] {
        const std::string token = "tok-" + std::to_string(issued_.size() + 1) + "-" + account.userID;
        issued_.push_back(token);
        validTokens_.push_back(token);
        return nlohmann::json{{"token", token},
                              {"expires", static_cast<std::int64_t>(now + account.ticketDurationMs / 1000)},
                              {"duration", account.ticketDurationMs}};
    };
    if (request.isSignIn()) {
        // Parsing without exceptions turns a broken body into a value that is not an object, so it
        // gets the same answer as a wrong password.
        nlohmann::json body = nlohmann::json::parse(request.body.toStdString(), nullptr, false);
        if (!body.is_object() || body.value("email", "") != account.email
            || body.value("password", "") != account.password) {
            return PeerResponse::json(dumpJSON({{"status", 2}, {"error", {{"message", "notAuthenticated"}}}}));
        }
        const std::string home = hostFor(account.region);
        // The credentials are right but the host is not the account's own: the answer names the
        // region and holds no ticket, so the client has to sign in again there.
        if (request.host.toStdString() != home) {
            return PeerResponse::json(
                dumpJSON({{"status", 0}, {"data", {{"redirect", true}, {"region", account.region.value_or("")}}}}));
        }
        return PeerResponse::json(dumpJSON(
            {{"status", 0},
             {"data",
              {{"user", {{"id", account.userID}, {"email", account.email}, {"firstName", "Fol"}, {"lastName", "Lower"}}},
               {"authTicket", ticket()}}}}));
    }
    if (request.method != "GET" || !request.path.startsWith("/llu/connections")) {
        return PeerResponse::json(dumpJSON({{"status", 404}, {"error", {{"message", "no such path"}}}}), 404);
    }
    const QByteArray authorization = request.header("Authorization");
    bool known = false;
    for (const auto& token : validTokens_) {
        known = known || authorization == QByteArray::fromStdString("Bearer " + token);
    }
    // A valid token is not enough; the Account-Id header must also carry the digest of the user's
    // id.
    if (!known || request.header("Account-Id") != QByteArray::fromStdString(accountIDDigest(account.userID))) {
        return PeerResponse::json(dumpJSON({{"message", "Unauthorized"}}), 401);
    }
    nlohmann::json answer = {{"status", 0}};
    if (renewTicketOnData) {
        answer["ticket"] = ticket();
    }
    if (request.path == "/llu/connections") {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& person : people) {
            list.push_back(connectionJSON(person, now));
        }
        answer["data"] = list;
        return PeerResponse::json(dumpJSON(answer));
    }
    for (const auto& person : people) {
        const std::string path = graphPath(person.patientID);
        if (request.path.toStdString() == path) {
            nlohmann::json graph = nlohmann::json::array();
            // Twelve readings, oldest first and five minutes apart. For i = 12 the reading is 40 +
            // 3600 = 3640 seconds old and 12 below the latest; for i = 1 it is 340 seconds old and
            // 1 below. The latest one itself is only in the connection.
            for (int i = 12; i >= 1; --i) {
                graph.push_back(measurement(now - 40 - i * 300.0, person.latestMgdL - i));
            }
            answer["data"] = {{"connection", connectionJSON(person, now)},
                              {"activeSensors", nlohmann::json::array({{{"sensor", sensorJSON(now)}}})},
                              {"graphData", graph}};
            return PeerResponse::json(dumpJSON(answer));
        }
    }
    return PeerResponse::json(dumpJSON({{"status", 404}, {"error", {{"message", "no such person"}}}}), 404);
}

void TestPeer::write(Connection& connection, const PeerResponse& response)
{
    // Nothing is sent and the connection stays open, so the client is left waiting.
    if (response.hold) {
        return;
    }
    QByteArray body = response.body;
    const bool gzip = response.gzip || gzipEverything;
    if (gzip) {
        body = gzipCompress(body);
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " " + reason(response.status) + "\r\n";
    head += "Content-Type: application/json\r\n";
    if (response.endlessChunks) {
        head += "Transfer-Encoding: chunked\r\n";
    } else {
        // The size is taken after compression. A declared length replaces it, so a test can
        // announce more or less than it sends.
        head += "Content-Length: " + QByteArray::number(response.declaredLength.value_or(body.size())) + "\r\n";
    }
    if (gzip) {
        head += "Content-Encoding: gzip\r\n";
    }
    if (dateNow) {
        head += "Date: " + httpDate(dateNow() + dateSkew) + "\r\n";
    }
    for (const auto& [name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
    }
    head += "\r\n";
    QSslSocket* socket = connection.socket;
    if (response.endlessChunks) {
        // One chunk as HTTP frames it: the size in hexadecimal, then the bytes. 64 KiB is
        // announced as 10000.
        const auto frame = [](const QByteArray& bytes) {
            return QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n";
        };
        socket->write(head + frame(body));
        // Topped up as the client reads, a quarter of a MiB at most in flight.
        const QByteArray filler = frame(QByteArray(64 * 1024, '0').replace(QByteArray("00"), QByteArray("0,")));
        const auto topUp = [socket, filler, streamed = streamed_] {
            // Both queues count, the bytes still to be encrypted and the encrypted ones not yet
            // sent. The limit is tested before each write, so the loop stops once the client falls
            // behind and goes on when encryptedBytesWritten reports progress.
            while (socket->state() == QAbstractSocket::ConnectedState
                   && socket->bytesToWrite() + socket->encryptedBytesToWrite() < 256 * 1024) {
                socket->write(filler);
                *streamed += filler.size();
            }
        };
        // With the socket as context the connection ends with the socket, so the captured pointer
        // is not used after it.
        QObject::connect(socket, &QSslSocket::encryptedBytesWritten, socket, topUp);
        topUp();
        return;
    }
    if (response.dripBytes <= 0) {
        socket->write(head + body);
        return;
    }
    socket->write(head);
    // The drip is owned by the socket: it stops when the connection goes.
    auto* timer = new QTimer(socket);
    // Shared because the lambda is not mutable and could not shorten a copy of its own between
    // ticks.
    auto remaining = std::make_shared<QByteArray>(body);
    const int bytes = response.dripBytes;
    // The head has already gone out; the first piece follows one interval later. A body of 10
    // bytes at 4 per tick leaves as 4, 4 and 2, and the timer stops on the tick that empties it.
    QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, remaining, bytes] {
        socket->write(remaining->left(bytes));
        remaining->remove(0, std::min<qsizetype>(bytes, remaining->size()));
        if (remaining->isEmpty()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(response.dripIntervalMs);
}

} // namespace LibreLinkUp::Testing
