/*
 * Signs in to LibreLinkUp and reads the people list and a person's graph, keeping one ticket
 * between requests. A data call goes through `authorizedGet`, which gets a ticket from
 * `currentAuth`, sends by way of `get`, `send` and `perform`, and signs in once more if an older
 * ticket is refused. `perform` deals with the transport alone; `send` judges the answer and
 * records pauses, the clock offset and the version to send. Sign-ins run as one shared operation
 * per password, held in a guard that several clients can share, while the throttle belongs to the
 * single client. The coroutines hold the client alive while they wait, and state changed by
 * another request meanwhile is checked again by comparing tokens.
 */
#include "LibreLinkUp/Client/LibreLinkUpClient.h"

#include "LibreLinkUp/Protocol/AccountIDDigest.h"
#include "LibreLinkUp/Protocol/AppVersion.h"
#include "LibreLinkUp/Protocol/CorlaErrorLogSummary.h"
#include "LibreLinkUp/Wire/FeedMapping.h"
#include "LibreLinkUp/Wire/GraphDateFormatter.h"
#include "LibreLinkUp/Client/GzipBody.h"
#include "LibreLinkUp/Protocol/HTTPDate.h"
#include "LibreLinkUp/Protocol/LibreLinkUpHosts.h"
#include "LibreLinkUp/Client/LibreLinkUpSession.h"
#include "LibreLinkUp/Log.h"
#include "LibreLinkUp/TextTrimming.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimeZone>
#include <QPointer>

#include <charconv>
#include <chrono>
#include <cmath>
#include <coroutine>

namespace LibreLinkUp {

namespace {

constexpr double longestReportedWait = corla::CorlaError::RateLimited::longestWait;
constexpr double defaultPause = 60.0;
constexpr double longestUnavailability = 300.0;
// Twelve hours either way: a Date header further than this from the computer's clock is not used.
constexpr double believableDateDistance = 43'200.0;
constexpr double reportedOffset = 300.0;
// An offset is logged again only if it moved at least this far since the answer before.
constexpr double reportedOffsetChange = 60.0;
constexpr double renewalMargin = 600.0;
// An expiry above this is read as milliseconds: 1.7e12 becomes 1.7e9 s, while 1.7e9 is taken as
// seconds already.
constexpr double millisecondExpiry = 1e11;
constexpr double shortTicketUse = 0.9;
constexpr int maximumRedirects = 2;
constexpr std::int64_t unexplainedRefusalLimit = 3;

const std::string notJSON = "LibreLinkUp’s response isn’t valid JSON.";
const std::string notHTTP = "LibreLinkUp didn’t answer over HTTP.";
const std::string timedOut = "The request to LibreLinkUp timed out.";
const std::string signInUnreadable = "LibreLinkUp’s sign-in response couldn’t be read.";
const std::string unknownRedirect = "LibreLinkUp redirected sign-in to an unknown region.";
const std::string redirectLoop = "LibreLinkUp kept redirecting sign-in.";
const std::string noTicket = "The sign-in response has no auth ticket.";
const std::string graphUnreadable = "LibreLinkUp’s graph response couldn’t be read.";

std::string unreadable(std::string_view what)
{
    return "LibreLinkUp’s " + std::string(what) + " response couldn’t be read.";
}

// For log lines only. Rounding up keeps a remaining wait of 0.2 s from being logged as 0 s.
long roundedUp(double seconds)
{
    return static_cast<long>(std::ceil(std::clamp(seconds, -1e12, 1e12)));
}

/// Resumes the awaiting coroutine once the reply has finished, from the event loop (never
/// from inside an abort()).
struct ReplyFinished {
    QNetworkReply* reply;
    // A reply that has already finished does not emit `finished` again, so suspending on it would
    // wait forever.
    bool await_ready() const { return reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        // The single shot matters because resuming a coroutine handle a second time is undefined.
        // With the reply as context object, the connection ends when the reply is destroyed.
        QObject::connect(
            reply, &QNetworkReply::finished, reply, [handle] { handle.resume(); },
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    void await_resume() const noexcept {}
};

// A reply may still be delivering one of its own signals when its owner lets go of it, so its
// destruction is left to the event loop.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

/// What one request shares with the watch over its time limits and with its stop callback.
struct RequestWatch {
    // Becomes null when the reply is destroyed. The callbacks and the time watch share this struct
    // and can outlast the reply, so they test the pointer first.
    QPointer<QNetworkReply> reply;
    /// Continuous-clock instants: when the request went out and when data last moved.
    double started = 0;
    // Moved forward by upload progress, the answer's head and download progress; the time watch
    // only reads it.
    double lastActivity = 0;
    /// Why the client aborted the reply itself, if it did.
    bool overTime = false;
    // `perform` reads these flags before the reply's own error, since an abort of whatever cause
    // looks like a cancelled operation to Qt.
    bool abandoned = false;
    bool tooLarge = false;
};

/// Aborts the request once it has run longer than the total limit or gone without data for
/// the idle limit, both counted on the continuous clock: a computer that sleeps with a
/// request in flight ends it on wake, where Qt's timers stop while the computer sleeps and
/// would let a dead request hang on.
QCoro::Task<void> watchTimeLimits(LibreLinkUpClock clock, std::shared_ptr<RequestWatch> watch, std::stop_token stop)
{
    using Seconds = std::chrono::duration<double>;
    const double total = std::chrono::duration_cast<Seconds>(LibreLinkUpSession::totalTimeout).count();
    const double idle = std::chrono::duration_cast<Seconds>(LibreLinkUpSession::idleTimeout).count();
    for (;;) {
        // The nearer of the two limits. Data that moves during the sleep pushes the idle limit
        // out, so the loop wakes at the old deadline, finds neither limit passed and sleeps on
        // until the new one.
        const double deadline = std::min(watch->started + total, watch->lastActivity + idle);
        auto sleeping = clock.sleepUntil(deadline, stop);
        const bool came = co_await sleeping;
        // Checked after the wait and before anything else: the reply may have finished or been
        // destroyed while this coroutine slept.
        if (!came || stop.stop_requested() || !watch->reply || watch->reply->isFinished()) {
            co_return;
        }
        const double now = clock.instant();
        if (now >= watch->started + total || now >= watch->lastActivity + idle) {
            // Set before the abort, because the abort finishes the reply and `perform` then looks
            // here for the reason.
            watch->overTime = true;
            watch->reply->abort();
            co_return;
        }
    }
}

/// Requests its stop source when it goes out of scope.
struct StopOnExit {
    // Held by reference, so the source has to be declared before this object and so be destroyed
    // after it.
    std::stop_source& source;
    ~StopOnExit() { source.request_stop(); }
};

/// Transport failures (Qt's codes below 100: the connection, TLS, the network) in fixed
/// words: Qt's own description of an error names the URL, and so the person's id.
std::string transportFailure(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::HostNotFoundError:
        return "LibreLinkUp’s server couldn’t be found.";
    case QNetworkReply::ConnectionRefusedError:
        return "LibreLinkUp’s server refused the connection.";
    case QNetworkReply::RemoteHostClosedError:
        return "LibreLinkUp’s server closed the connection.";
    case QNetworkReply::TimeoutError:
    // Qt can report a transfer timeout as a cancelled operation, hence the shared words. Aborts
    // for a stop or for the time limits do not get this far: `perform` returns on their flags
    // first.
    case QNetworkReply::OperationCanceledError:
        return timedOut;
    case QNetworkReply::SslHandshakeFailedError:
        return "A secure connection to LibreLinkUp couldn’t be made.";
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return "The network isn’t available.";
    default:
        break;
    }
    // Qt numbers its proxy errors from 101 to 199. The number is the only detail passed on, as it
    // names neither address nor person.
    const int code = static_cast<int>(error);
    if (code >= 101 && code <= 199) {
        return "The proxy didn’t let the request to LibreLinkUp through (error " + std::to_string(code) + ").";
    }
    return "The request to LibreLinkUp failed (error " + std::to_string(code) + ").";
}

// Gives the first header of that name. A missing header and an empty one both give an empty array,
// so callers that need the difference ask `hasHeader`.
QByteArray headerValue(const QList<std::pair<QByteArray, QByteArray>>& headers, const QByteArray& name)
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

bool hasHeader(const QList<std::pair<QByteArray, QByteArray>>& headers, const QByteArray& name)
{
    for (const auto& [key, value] : headers) {
        // HTTP header names do not depend on case, so "retry-after" and "Retry-After" are the same
        // header.
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

/// Retry-After as seconds: a decimal number, or an HTTP date counted from `reference`.
/// Only a finite wait greater than 0 counts.
std::optional<double> retryAfterDelay(const QList<std::pair<QByteArray, QByteArray>>& headers, double reference)
{
    if (!hasHeader(headers, "Retry-After")) {
        return std::nullopt;
    }
    const std::string raw = headerValue(headers, "Retry-After").toStdString();
    const std::string text(Text::trimWhitespaceAndNewlines(raw));
    std::optional<double> wait;
    double number = 0;
    const char* end = text.data() + text.size();
    const auto parsed = std::from_chars(text.data(), end, number);
    // The number has to fill the whole text: "120" is a wait of 120 s, while "120 s" stops short
    // of the end and is tried as a date, as is "Wed, …".
    if (!text.empty() && parsed.ec == std::errc() && parsed.ptr == end) {
        wait = number;
    } else if (auto date = parseHTTPDate(text)) {
        wait = *date - reference;
    }
    // `from_chars` also reads "inf" and "nan", and a date may lie in the past. These count as no
    // wait given, and the caller then applies its own rule: 60 s after a 429, no pause after a
    // 503.
    if (wait && std::isfinite(*wait) && *wait > 0) {
        return wait;
    }
    return std::nullopt;
}

/// What the answer's status says, before the response rules.
struct AccountActionRequired {
    // A type of its own, so that `send` can tell this outcome from a ready error: it has to record
    // the action before it reports anything.
    LibreLinkUpAccountAction action;
};

} // namespace

// Used for the ticket of a sign-in and for one renewed by a data answer. The accepted range leaves
// out the space (0x20) just below it and DEL (0x7F) just above it; an empty token is refused too.
bool isUsableToken(std::string_view token)
{
    if (token.empty()) {
        return false;
    }
    for (unsigned char c : token) {
        if (c < 0x21 || c > 0x7E) {
            return false;
        }
    }
    return true;
}

// --- creation ---

std::shared_ptr<LibreLinkUpClient> LibreLinkUpClient::make(LibreLinkUpCredentials credentials,
                                                           const LibreLinkUpHints& hints,
                                                           std::shared_ptr<LibreLinkUpSession> session,
                                                           std::function<double()> now)
{
    // Makes a guard for this client alone. Clients that should share refusals, lockouts and a
    // running sign-in have to be made with the other overload and the same guard.
    return make(std::move(credentials), hints, std::move(session), LibreLinkUpClock::live(std::move(now)),
                std::make_shared<SignInGuard>());
}

std::shared_ptr<LibreLinkUpClient> LibreLinkUpClient::make(LibreLinkUpCredentials credentials,
                                                           const LibreLinkUpHints& hints,
                                                           std::shared_ptr<LibreLinkUpSession> session,
                                                           LibreLinkUpClock clock,
                                                           std::shared_ptr<SignInGuard> signInGuard)
{
    // The client has to be owned by a shared_ptr from the start, because its coroutines call
    // `shared_from_this`.
    return std::make_shared<LibreLinkUpClient>(Token{}, std::move(credentials), hints, std::move(session),
                                               std::move(clock), std::move(signInGuard));
}

LibreLinkUpClient::LibreLinkUpClient(Token, LibreLinkUpCredentials credentials, const LibreLinkUpHints& hints,
                                     std::shared_ptr<LibreLinkUpSession> session, LibreLinkUpClock clock,
                                     std::shared_ptr<SignInGuard> signInGuard)
    : credentials_(std::move(credentials))
    , session_(std::move(session))
    , clock_(std::move(clock))
    , signInGuard_(signInGuard ? std::move(signInGuard) : std::make_shared<SignInGuard>())
{
    // The hints carry over what an earlier client learned. The region is normalized first, because
    // later steps compare it directly with normalized redirect targets.
    region_ = normalizeRegion(hints.region);
    minimumVersion_ = newestVersion(hints.minimumVersion, std::nullopt);
    // Taken over before any request can go out, so a lockout from before still holds for a new
    // client. Both clocks are passed, wall-clock time first and continuous time second.
    signInGuard_->adoptLockout(hints.lockedUntil, clock_.now(), clock_.instant());
    if (auto end = signInGuard_->lockedUntil(clock_.instant())) {
        qCInfo(lcLibreLinkUp, "LibreLinkUp’s sign-in lockout runs for another %ld s", roundedUp(*end - clock_.now()));
    }
}

// --- reading ---

LibreLinkUpHints LibreLinkUpClient::hints() const
{
    return LibreLinkUpHints{region_, minimumVersion_, signInGuard_->lockedUntil(clock_.instant())};
}

LearnedState LibreLinkUpClient::learned() const
{
    return LearnedState{hints(), serverClockOffset_, requiredAccountAction_};
}

bool LibreLinkUpClient::isSignedIn() const
{
    // The ticket counts as due at the very instant of `renewAfter`. A ticket without that instant
    // does not fall due by time.
    return auth_ && (!auth_->renewAfter || *auth_->renewAfter > clock_.instant());
}

bool LibreLinkUpClient::needsSignIn() const
{
    // Not simply the opposite of `isSignedIn`: an outstanding account action asks for a sign-in
    // even while the ticket is still good, so both can be true at once.
    return !auth_ || (auth_->renewAfter && !(*auth_->renewAfter > clock_.instant())) || requiredAccountAction_;
}

// --- sending ---

std::string LibreLinkUpClient::versionToSend() const
{
    // A learned minimum is sent only when it is newer than the built-in version; an equal or older
    // one leaves the built-in version in use.
    if (minimumVersion_ && compareVersions(*minimumVersion_, defaultVersion) == std::strong_ordering::greater) {
        return *minimumVersion_;
    }
    return std::string(defaultVersion);
}

QNetworkRequest LibreLinkUpClient::buildRequest(const Endpoint& endpoint, const std::optional<AuthSession>& auth) const
{
    QNetworkRequest request(serviceURL(endpoint.region, endpoint.path));
    session_->configure(request);
    request.setRawHeader("product", "llu.android");
    // Setting this header by hand turns off Qt's own decompression, which is why `perform`
    // inflates the body itself.
    request.setRawHeader("accept-encoding", "gzip");
    request.setRawHeader("cache-control", "no-cache");
    request.setRawHeader("connection", "Keep-Alive");
    request.setRawHeader("content-type", "application/json");
    request.setRawHeader("version", QByteArray::fromStdString(versionToSend()));
    // A sign-in passes no session and so sends neither header. The account id is needed beside the
    // token on data requests.
    if (auth) {
        request.setRawHeader("Authorization", QByteArray::fromStdString("Bearer " + auth->token));
        request.setRawHeader("Account-Id", QByteArray::fromStdString(auth->accountID));
    }
    return request;
}

QCoro::Task<std::expected<LibreLinkUpClient::HTTPAnswer, LibreLinkUpClient::SendError>>
LibreLinkUpClient::perform(QNetworkRequest request, Endpoint endpoint, std::stop_token stop)
{
    // Nothing has been sent yet, so this is a plain cancellation. A stop after sending gives
    // `abandoned` instead, which a sign-in has to count.
    if (stop.stop_requested()) {
        co_return std::unexpected(SendError(Platform::Cancelled{}));
    }
    QNetworkAccessManager& manager = session_->manager();
    QNetworkReply* raw = endpoint.method == "POST" ? manager.post(request, endpoint.body.value_or(QByteArray()))
                                                   : manager.get(request);
    // Owned by the coroutine's frame, so each way out of this method releases the reply.
    std::unique_ptr<QNetworkReply, DeleteLater> reply(raw);
    auto watch = std::make_shared<RequestWatch>();
    watch->reply = raw;
    watch->started = clock_.instant();
    // Starting both instants together makes the idle limit cover the time spent connecting as
    // well.
    watch->lastActivity = watch->started;
    const auto moved = [watch, instant = clock_.instant] { watch->lastActivity = instant(); };
    // A body beyond the limit is not taken in at all, compressed or not: refused as soon as
    // its announced length or the bytes received pass the limit.
    const auto refuseIfTooLarge = [watch](qint64 bytes) {
        // The flag keeps a second signal from aborting again, and a reply that has finished is
        // left alone.
        if (bytes > largestBody && !watch->tooLarge && watch->reply && !watch->reply->isFinished()) {
            watch->tooLarge = true;
            watch->reply->abort();
        }
    };
    QObject::connect(raw, &QNetworkReply::uploadProgress, raw, moved);
    // The callback sits in the reply's connection; a weak pointer keeps it from extending the
    // client's life.
    std::weak_ptr<LibreLinkUpClient> weakSelf = weak_from_this();
    // `metaDataChanged` can come more than once for a reply. The flag lets the pause and
    // `answerBegan` happen at the first head with a status only.
    auto began = std::make_shared<bool>(false);
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw,
                     [watch, moved, refuseIfTooLarge, weakSelf, began, answerBegan = endpoint.answerBegan] {
        moved();
        if (!watch->reply) {
            return;
        }
        const QVariant status = watch->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && !std::exchange(*began, true)) {
            // The service has begun to answer: a 429 pauses at once, whatever becomes of the
            // body, and a sign-in's verdict is awaited from here on.
            if (status.toInt() == 429) {
                if (auto client = weakSelf.lock()) {
                    HeaderList headers;
                    for (const auto& pair : watch->reply->rawHeaderPairs()) {
                        headers.append({pair.first, pair.second});
                    }
                    // Only the headers are known at this point. `send` works the wait out again
                    // from the complete answer, where a lockout given in the body takes
                    // precedence.
                    client->noteRateLimitHead(headers);
                }
            }
            if (answerBegan) {
                answerBegan();
            }
        }
        // Without a Content-Length the value converts to 0 and refuses nothing; the progress
        // signal then catches a body that grows too large.
        refuseIfTooLarge(watch->reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [moved, refuseIfTooLarge](qint64 received, qint64 total) {
        moved();
        // Qt reports a total of -1 when the length is unknown, so the larger of the two is then
        // the number of bytes received.
        refuseIfTooLarge(std::max(received, total));
    });
    std::stop_source watchStop;
    // Declared after its source, so on each return below it ends the time watch, which would
    // otherwise sleep on until its deadline.
    const StopOnExit endWatch{watchStop};
    auto watching = watchTimeLimits(clock_, watch, watchStop.get_token());
    // A stop aborts only a reply still under way; an answer that has arrived is judged as
    // any other, so that what the service said (a refusal, a lockout) is never lost.
    Platform::StopCallbackOnThread onStop(stop, raw, [watch] {
        // Without the test for a finished reply, a stop between the end of the answer and the
        // queued resumption would mark a complete answer as abandoned.
        if (watch->reply && !watch->reply->isFinished()) {
            watch->abandoned = true;
            watch->reply->abort();
        }
    });

    ReplyFinished finished{raw};
    co_await finished;

    // The client's own reasons come before Qt's error. `abandoned` stays distinct from a
    // cancellation so that `requestTicket` can note a sign-in that went out but got no verdict.
    if (watch->abandoned) {
        co_return std::unexpected(SendError(Interruption{Interruption::Kind::abandoned, {}}));
    }
    if (watch->overTime) {
        co_return std::unexpected(SendError(corla::CorlaError::network(timedOut)));
    }
    const QNetworkReply::NetworkError error = raw->error();
    // Kept apart from other network failures because a sign-in may answer it by trying the global
    // host; `get` turns it into an ordinary network error.
    if (error == QNetworkReply::HostNotFoundError) {
        co_return std::unexpected(SendError(Interruption{Interruption::Kind::hostNotFound, transportFailure(error)}));
    }
    // Qt turns some HTTP statuses into errors of its own (400 and 418 into protocol errors,
    // 407 into a proxy error): an answer with a status is judged by that status alone. Only
    // a failure of the transport itself (codes below 100) ends here, also when the status
    // line had arrived before the connection broke.
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int code = static_cast<int>(error);
    // An oversized body was aborted by the client itself and so carries a transport code too. It
    // is let through here so that its status still counts: a 429 with a huge body remains a rate
    // limit.
    if (!watch->tooLarge && code > 0 && code < 100) {
        co_return std::unexpected(SendError(corla::CorlaError::network(transportFailure(error))));
    }
    if (!status.isValid()) {
        co_return std::unexpected(
            SendError(corla::CorlaError::network(error == QNetworkReply::NoError ? notHTTP : transportFailure(error))));
    }
    HTTPAnswer answer;
    answer.status = status.toInt();
    for (const auto& pair : raw->rawHeaderPairs()) {
        answer.headers.append({pair.first, pair.second});
    }
    if (watch->tooLarge) {
        // Judged by its status and headers alone, as a body that is no JSON.
        co_return answer;
    }
    answer.body = raw->readAll();
    // The header decides, not the bytes.
    if (headerValue(answer.headers, "Content-Encoding").trimmed().compare("gzip", Qt::CaseInsensitive) == 0) {
        // A body that does not inflate stays as received and fails as unreadable JSON.
        if (auto inflated = inflateGzip(answer.body)) {
            answer.body = std::move(*inflated);
        }
    }
    co_return answer;
}

// Runs while the body may still be on its way, so other requests are held back at once. Without a
// usable Retry-After the pause is 60 s.
void LibreLinkUpClient::noteRateLimitHead(const HeaderList& headers)
{
    const double receivedAt = clock_.now();
    // Measuring from the service's own Date takes this computer's clock out of the sum. With
    // Retry-After 12:10:00 and Date 12:05:00 the wait is 300 s, even if the clock here shows
    // 12:09:00, which would have given 60 s.
    const double reference = serverDateOf(headers, receivedAt).value_or(receivedAt);
    const double wait = std::min(retryAfterDelay(headers, reference).value_or(defaultPause), longestReportedWait);
    const double now = clock_.instant();
    throttle_.pause(wait, now);
    // The throttle holds back this client's requests; the guard holds back sign-ins for each
    // client that shares it.
    signInGuard_->lock(wait, receivedAt, now);
}

std::optional<double> LibreLinkUpClient::serverDateOf(const HeaderList& headers, double receivedAt)
{
    if (!hasHeader(headers, "Date")) {
        return std::nullopt;
    }
    const auto date = parseHTTPDate(headerValue(headers, "Date").toStdString());
    if (!date) {
        return std::nullopt;
    }
    // A clock here that is 13 h off gives no date, and callers then fall back on the local time of
    // receipt.
    const double distance = std::abs(*date - receivedAt);
    if (distance <= believableDateDistance) {
        return date;
    }
    // Warned about once per client, as a wrong clock would otherwise fill the log with each
    // answer.
    if (!reportedUnbelievableDate_) {
        reportedUnbelievableDate_ = true;
        qCWarning(lcLibreLinkUp, "Ignoring a Date header %ld h from this computer’s clock; this computer’s clock decides",
                  static_cast<long>(std::min(distance, 1e12) / 3600.0));
    }
    return std::nullopt;
}

// The offset is the service's time minus the local time, so a positive one means this computer is
// behind: 12:05 there and 12:00 here gives +300 s.
void LibreLinkUpClient::adoptClockOffset(double offset)
{
    const std::optional<double> earlier = serverClockOffset_;
    serverClockOffset_ = offset;
    const double size = std::abs(offset);
    // The comparison is with the answer before, not with the offset last logged. Starting with 310
    // s, then 350 s and 390 s, only the first is logged, since each later step is 40 s.
    if (size >= reportedOffset && (!earlier || std::abs(offset - *earlier) >= reportedOffsetChange)) {
        qCInfo(lcLibreLinkUp, "This computer’s clock is %ld s %s LibreLinkUp’s", static_cast<long>(std::round(size)),
               offset > 0 ? "behind" : "ahead of");
    }
}

// True only if the next request will really carry a newer version than the last. `send` relies on
// this: repeating with the same version would earn the same refusal.
bool LibreLinkUpClient::adoptMinimumVersion(const std::string& version)
{
    if (!isWellFormedVersion(version)
        || compareVersions(version, versionToSend()) != std::strong_ordering::greater) {
        return false;
    }
    minimumVersion_ = version;
    return true;
}

QCoro::Task<std::expected<LibreLinkUpClient::Response, LibreLinkUpClient::SendError>>
LibreLinkUpClient::send(Endpoint endpoint, std::optional<AuthSession> auth, std::stop_token stop)
{
    // Keeps the client alive until the coroutine ends, since members are used after the wait. The
    // other coroutines here do this for the same reason.
    auto self = shared_from_this();
    bool retried = false;
    for (;;) {
        // Inside the loop, so the repetition with a newer version also respects a pause that began
        // in the meantime.
        if (auto allowed = throttle_.checkRequest(clock_.instant()); !allowed) {
            co_return std::unexpected(SendError(allowed.error()));
        }
        auto performing = perform(buildRequest(endpoint, auth), endpoint, stop);
        auto answer = co_await performing;
        if (!answer) {
            co_return std::unexpected(std::move(answer.error()));
        }
        const double receivedAt = clock_.now();
        const std::optional<double> serverDate = serverDateOf(answer->headers, receivedAt);
        if (serverDate) {
            adoptClockOffset(*serverDate - receivedAt);
        }
        // Parsed once: the head now, the exchange's envelope later from the same parse.
        const Wire::WireBody parsed =
            Wire::WireBody::parse(std::string_view(answer->body.constData(), static_cast<size_t>(answer->body.size())));
        const std::optional<Wire::ResponseHead>& head = parsed.head();
        // The same reference as in `noteRateLimitHead`: the service's clock if its date is
        // believable, else the time of receipt.
        const double reference = serverDate.value_or(receivedAt);

        // The status, first matching rule deciding.
        const std::optional<std::int64_t> status = head ? head->status : std::nullopt;
        const int http = answer->status;
        // The same refusal means two things. With a ticket it was the ticket that was refused,
        // which `authorizedGet` can mend by signing in; without one it was the password.
        const auto credentialsRefused = [&]() -> std::variant<corla::CorlaError, Interruption, AccountActionRequired> {
            if (auth) {
                return Interruption{Interruption::Kind::unauthorized, {}};
            }
            return corla::CorlaError::invalidCredentials();
        };
        // The body's lockout comes before the header's Retry-After. If neither is usable the error
        // has no wait, and the pause below becomes 60 s.
        const auto rateLimit = [&]() -> corla::CorlaError {
            if (head && head->lockout) {
                return corla::CorlaError::rateLimited(std::min(*head->lockout, longestReportedWait));
            }
            if (auto wait = retryAfterDelay(answer->headers, reference)) {
                return corla::CorlaError::rateLimited(std::min(*wait, longestReportedWait));
            }
            return corla::CorlaError::rateLimited(std::nullopt);
        };
        std::optional<std::variant<corla::CorlaError, Interruption, AccountActionRequired>> failure;
        // The body's status counts even under HTTP 200: a 200 with body status 429 is a rate
        // limit, and a 500 with body status 7 is reported as server error 7. The order matters,
        // because the general rules near the end would otherwise swallow the special cases.
        if (http == 401 || status == 401) {
            failure = credentialsRefused();
        } else if (http == 429) {
            failure = rateLimit();
        } else if (status == 2) {
            failure = credentialsRefused();
        } else if (status == 920) {
            // `head` can be used unchecked here, since `status` has a value only if there is a
            // head.
            failure = corla::CorlaError::unsupportedAppVersion(head->minimumVersion);
        } else if (status == 429) {
            failure = rateLimit();
        } else if (head && head->accountAction) {
            // A named action comes before the bare status 4, which says only that some action is
            // needed.
            failure = AccountActionRequired{*head->accountAction};
        } else if (status == 4) {
            failure = AccountActionRequired{LibreLinkUpAccountAction::unknown()};
        } else if (status && *status != 0) {
            failure = corla::CorlaError::server(*status, head->errorMessage);
        } else if (http < 200 || http > 299) {
            // Reached when the body has no status or status 0, so the HTTP status is all there is
            // to report.
            failure = corla::CorlaError::server(http, head ? head->errorMessage : std::nullopt);
        }

        if (!failure) {
            // A 2xx answer with no readable head also covers a body refused for its size, which
            // arrives here empty.
            if (!head) {
                co_return std::unexpected(SendError(corla::CorlaError::decoding(notJSON)));
            }
            co_return Response{std::move(answer->body), *head, receivedAt, serverDate, parsed};
        }

        // The response rules.
        if (auto* interruption = std::get_if<Interruption>(&*failure)) {
            co_return std::unexpected(SendError(*interruption));
        }
        if (auto* action = std::get_if<AccountActionRequired>(&*failure)) {
            // Kept so that `learned` and `needsSignIn` can show it; the next sign-in or successful
            // data request clears it.
            requiredAccountAction_ = action->action;
            qCWarning(lcLibreLinkUp, "LibreLinkUp requires an action in its app: %s", action->action.logName().c_str());
            co_return std::unexpected(SendError(corla::CorlaError::termsAcceptanceRequired()));
        }
        const corla::CorlaError error = std::get<corla::CorlaError>(*failure);
        const double now = clock_.instant();
        if (const auto* limited = error.as<corla::CorlaError::RateLimited>()) {
            const double wait = limited->retryAfter.value_or(defaultPause);
            throttle_.pause(wait, now);
            // This applies to data requests as well: a limit met while reading also holds back
            // sign-ins through the guard.
            signInGuard_->lock(wait, receivedAt, now);
            qCWarning(lcLibreLinkUp, "LibreLinkUp paused requests for %ld s", roundedUp(wait));
            co_return std::unexpected(SendError(error));
        }
        // A 503 pauses only if the service names a wait, and for 300 s at most: Retry-After 3600
        // gives 300 s. Without one the next request may go out at once.
        if (const auto* server = error.as<corla::CorlaError::Server>(); server && server->status == 503) {
            if (auto delay = retryAfterDelay(answer->headers, reference)) {
                const double wait = std::min(*delay, longestUnavailability);
                throttle_.unavailable = LoginThrottle::Unavailable{now + wait, error};
                qCInfo(lcLibreLinkUp, "LibreLinkUp is unavailable; next request in %ld s", roundedUp(wait));
            }
            co_return std::unexpected(SendError(error));
        }
        if (const auto* version = error.as<corla::CorlaError::UnsupportedAppVersion>()) {
            // One repetition at most. Without `retried`, a service that raised its minimum with
            // each answer could keep the loop going.
            if (!retried && version->minimum && adoptMinimumVersion(*version->minimum)) {
                qCInfo(lcLibreLinkUp, "LibreLinkUp asked for version %s; retrying with it", version->minimum->c_str());
                retried = true;
                // The next pass builds the request afresh, which is how the adopted version gets
                // into its header.
                continue;
            }
        }
        co_return std::unexpected(SendError(error));
    }
}

// --- sign-in ---

QCoro::Task<ClientResult<void>> LibreLinkUpClient::signIn(std::stop_token stop)
{
    auto self = shared_from_this();
    // `false` marks a sign-in the user asked for; `currentAuth` passes `true` for one the client
    // starts by itself. The throttle is told the difference.
    auto signingIn = login(false, stop);
    auto result = co_await signingIn;
    if (!result) {
        co_return std::unexpected(result.error());
    }
    co_return ClientResult<void>{};
}

QCoro::Task<ClientResult<AuthSession>> LibreLinkUpClient::login(bool automatic, std::stop_token stop)
{
    auto self = shared_from_this();
    if (stop.stop_requested()) {
        co_return std::unexpected(ClientError(Platform::Cancelled{}));
    }
    // A sign-in of this password under way, sent by this client or another of the account,
    // is joined: its verdict may still be coming in after every caller left.
    std::shared_ptr<LoginOperation> operation = signInGuard_->runningSignIn(credentials_.password());
    if (!operation) {
        // Two checks, the guard's for this password first and then this client's throttle. Joining
        // a running sign-in skips both, since it sends nothing new.
        auto allowed = signInGuard_->check(credentials_.password(), clock_.instant());
        if (allowed) {
            // Checked on a copy, so that asking leaves the client's own throttle as it was.
            const LoginThrottle copy = throttle_;
            allowed = copy.check(clock_.instant(), automatic);
        }
        if (!allowed) {
            qCDebug(lcLibreLinkUp, "Sign-in held back: %s", logSummary(allowed.error()).c_str());
            co_return std::unexpected(ClientError(allowed.error()));
        }
        // The operation can outlast its callers, so it must not own the client before it runs.
        // Once running, it locks the pointer and holds the client to the end.
        std::weak_ptr<LibreLinkUpClient> weak = self;
        // Once the service has begun to answer, the sign-in runs to its end even when every
        // caller gives up, so that its verdict (a refused password, a lockout) reaches the
        // guard and the throttle; a caller that comes meanwhile joins it instead of sending
        // the same password again.
        auto running = std::make_shared<std::weak_ptr<LoginOperation>>();
        // The run needs a pointer to its own operation, which exists only once `start` has
        // returned. The shared box bridges this: it is filled just after, and its weak pointer
        // keeps the operation from owning itself.
        operation = LoginOperation::start([weak, running](std::stop_token runStop) -> QCoro::Task<ClientResult<AuthSession>> {
            auto client = weak.lock();
            if (!client) {
                co_return std::unexpected(ClientError(Platform::Cancelled{}));
            }
            std::function<void()> answerBegan = [held = running] {
                if (auto started = held->lock()) {
                    started->holdRun();
                }
            };
            auto performing = client->performLogin(runStop, std::move(answerBegan));
            auto result = co_await performing;
            co_return result;
        });
        *running = operation;
        ownLogin_ = operation;
        // Registered under the password before the first wait below, so that a caller arriving
        // during that wait finds this operation and joins it.
        signInGuard_->setRunningSignIn(credentials_.password(), operation);
    }
    // A sign-in sent by this client has already updated it in `performLogin`, also when a second
    // caller here merely joined. Only a verdict obtained by another client still has to be noted.
    const bool sentHere = ownLogin_.lock() == operation;
    // Each caller waits with its own stop token, so one that gives up does not take the result
    // from the others.
    auto waiting = operation->value(stop);
    auto result = co_await waiting;
    if (!sentHere) {
        // Another client of the account sent it: what the verdict means for this one.
        if (result) {
            noteSignedIn(*result);
        } else if (const auto* error = std::get_if<corla::CorlaError>(&result.error())) {
            noteRefused(*error);
        }
    }
    co_return result;
}

// Starts the client's record afresh: doubtful answers, a required action and the last refusal
// belonged to the earlier ticket. The sign-in itself is then counted in the throttle.
void LibreLinkUpClient::noteSignedIn(const AuthSession& session)
{
    auth_ = session;
    region_ = session.region;
    doubtfulAnswers_ = 0;
    requiredAccountAction_.reset();
    throttle_.retryAt.reset();
    throttle_.lastRefusal.reset();
    throttle_.noteSignIn(clock_.instant());
}

void LibreLinkUpClient::noteRefused(const corla::CorlaError& error)
{
    // Only these kinds are noted here. A refused password goes to the guard in `performLogin`, and
    // unreadable answers are noted by `requestTicket`; noting them here too would count them
    // twice.
    switch (error.kind()) {
    case corla::CorlaError::Kind::rateLimited:
    case corla::CorlaError::Kind::unsupportedAppVersion:
    case corla::CorlaError::Kind::termsAcceptanceRequired:
        throttle_.noteRefusal(error, clock_.instant());
        break;
    default:
        break;
    }
}

QCoro::Task<ClientResult<AuthSession>> LibreLinkUpClient::performLogin(std::stop_token stop,
                                                                      std::function<void()> answerBegan)
{
    auto self = shared_from_this();
    auto requesting = requestTicket(stop, std::move(answerBegan));
    auto result = co_await requesting;
    if (result) {
        noteSignedIn(*result);
        // The password has just been accepted, so an earlier refusal of it must no longer hold
        // sign-ins back.
        signInGuard_->forgetRefusal(credentials_.password());
        qCInfo(lcLibreLinkUp, "Signed in at %s", hostFor(result->region).c_str());
        co_return result;
    }
    // A cancellation is no verdict, so it is neither noted nor logged as a failure.
    if (const auto* error = std::get_if<corla::CorlaError>(&result.error())) {
        noteRefused(*error);
        if (error->kind() == corla::CorlaError::Kind::invalidCredentials) {
            // Noted under the password in the guard, so that other clients sharing it do not send
            // the same refused password again.
            signInGuard_->noteRefusal(credentials_.password(), clock_.instant());
        }
        qCWarning(lcLibreLinkUp, "Sign-in failed: %s", logSummary(*error).c_str());
    }
    co_return result;
}

QCoro::Task<ClientResult<AuthSession>> LibreLinkUpClient::requestTicket(std::stop_token stop,
                                                                       std::function<void()> answerBegan)
{
    auto self = shared_from_this();
    const QByteArray body =
        QByteArray::fromStdString(Wire::LoginBody{credentials_.email(), credentials_.password()}.encode());
    // An empty region stands for the global host. The loop changes this copy, and `region_`
    // follows only after a redirect or a success.
    std::optional<std::string> regionToUse = region_;
    int redirects = 0;
    bool triedGlobal = false;
    // An answer that arrived but holds no usable ticket counts as a refusal, so the throttle hears
    // of it; a failed connection does not pass through here.
    const auto refuse = [this](std::string description) {
        const corla::CorlaError error = corla::CorlaError::decoding(std::move(description));
        throttle_.noteRefusal(error, clock_.instant());
        return std::unexpected(ClientError(error));
    };
    for (;;) {
        auto sending =
            send(Endpoint{"POST", std::string(loginPath), regionToUse, body, answerBegan}, std::nullopt, stop);
        auto sent = co_await sending;
        if (!sent) {
            if (const auto* interruption = std::get_if<Interruption>(&sent.error());
                interruption && interruption->kind == Interruption::Kind::hostNotFound) {
                const auto normalized = normalizeRegion(regionToUse);
                // A region without a host of its own may simply have no such address, so the
                // global host is tried, once and only before any redirect. After a redirect the
                // service itself chose the region, and the failure is reported.
                if (!triedGlobal && redirects == 0 && normalized && !hasDedicatedHost(*normalized)) {
                    qCInfo(lcLibreLinkUp, "%s not found; signing in at the global host", hostFor(normalized).c_str());
                    regionToUse.reset();
                    triedGlobal = true;
                    redirects = 0;
                    continue;
                }
            }
            if (isAbandoned(sent.error())) {
                // Sent and never answered: the service may have counted it.
                signInGuard_->noteUnanswered(clock_.instant());
            }
            co_return std::unexpected(toClientError(sent.error()));
        }
        const auto envelope = sent->parsed.envelope<Wire::LoginPayload>();
        if (!envelope) {
            co_return refuse(signInUnreadable);
        }
        const Wire::LoginPayload& payload = envelope->data;
        if (payload.redirect) {
            const auto target = normalizeRegion(payload.region);
            if (!target) {
                co_return refuse(unknownRedirect);
            }
            // Two redirects are followed: global to one region and on to another. A third is
            // refused, which also ends a chain that swings between two regions; one that points
            // back to the same region is refused at once.
            if (target == regionToUse || redirects >= maximumRedirects) {
                co_return refuse(redirectLoop);
            }
            qCInfo(lcLibreLinkUp, "Sign-in redirected to region %s", target->c_str());
            regionToUse = target;
            // Stored right away, so that if the next step fails, a later sign-in starts at the
            // region the service named.
            region_ = target;
            redirects += 1;
            continue;
        }
        // A token that is not plain visible ASCII is no ticket: it could split the header.
        if (!payload.ticket || !payload.ticket->token || !isUsableToken(*payload.ticket->token) || !payload.userID
            || payload.userID->empty()) {
            // The user id is required as well, because data requests send its digest; a ticket
            // without it could not be used.
            co_return refuse(noTicket);
        }
        // Also clears a stored region if the sign-in succeeded at the global host after the
        // fallback.
        region_ = regionToUse;
        co_return AuthSession{*payload.ticket->token, renewAfter(*payload.ticket, sent->receivedAt),
                              accountIDDigest(*payload.userID), regionToUse};
    }
}

// Gives the instant for a new sign-in, or nothing if the ticket should be used until it is
// refused. The duration, in milliseconds, is preferred over the expiry, as it needs no comparison
// with this computer's clock.
std::optional<double> LibreLinkUpClient::renewAfter(const Wire::TicketDTO& ticket, double receivedAt) const
{
    std::optional<double> lifetime;
    if (ticket.duration && *ticket.duration > 0) {
        lifetime = *ticket.duration / 1000.0;
    } else if (ticket.expires && *ticket.expires > 0) {
        const double expires = *ticket.expires > millisecondExpiry ? *ticket.expires / 1000.0 : *ticket.expires;
        lifetime = expires - receivedAt;
        // An expiry this near, or already past, may owe as much to a wrong clock here as to the
        // ticket. No renewal is planned, so such a ticket does not cause a sign-in before each
        // request.
        if (!(*lifetime > renewalMargin)) {
            return std::nullopt;
        }
    }
    if (!lifetime || !std::isfinite(*lifetime)) {
        return std::nullopt;
    }
    // Renewed 600 s before its end; a ticket too short for that margin is used for nine
    // tenths of its life, so that a short ticket is not renewed at every request.
    const double delay = std::max(*lifetime - renewalMargin, shortTicketUse * std::min(*lifetime, 2 * renewalMargin));
    // With 3,600 s the delay is max(3000, 1080) = 3000 s; with 900 s it is max(300, 810) = 810 s.
    // From 1,200 to 1,680 s it stays at 1,080 s, so a longer ticket is not renewed earlier than a
    // shorter one. Counting on the continuous clock keeps a changed wall clock from moving it.
    return clock_.instant() + delay;
}

QCoro::Task<ClientResult<std::pair<AuthSession, bool>>> LibreLinkUpClient::currentAuth(std::stop_token stop)
{
    auto self = shared_from_this();
    if (auth_ && (!auth_->renewAfter || *auth_->renewAfter > clock_.instant())) {
        // The second value says whether the ticket was obtained by this very call; `authorizedGet`
        // uses it to decide if another sign-in makes sense.
        co_return std::pair{*auth_, false};
    }
    // A renewal that the sign-in budget holds back keeps the ticket in hand: it is used until
    // the service refuses it.
    if (auth_ && throttle_.signInBudgetRetryAt(clock_.instant())) {
        co_return std::pair{*auth_, false};
    }
    auto signingIn = login(true, stop);
    auto session = co_await signingIn;
    if (!session) {
        co_return std::unexpected(session.error());
    }
    co_return std::pair{*session, true};
}

// --- the ticket ---

bool LibreLinkUpClient::discardTicket(const AuthSession& session)
{
    // While a request was under way, another may have replaced the ticket. Comparing tokens keeps
    // a late refusal of the old one from throwing away the new one, and `false` tells the caller
    // so.
    if (auth_ && auth_->token == session.token) {
        auth_.reset();
        doubtfulAnswers_ = 0;
        return true;
    }
    return false;
}

void LibreLinkUpClient::noteRefusedNewTicket(bool discarded)
{
    // If several requests are refused with the same new ticket, only the one that removed it
    // counts a refusal, so the throttle sees one and not several.
    if (!discarded) {
        return;
    }
    throttle_.noteRefusal(corla::CorlaError::server(401, std::nullopt), clock_.instant());
    qCWarning(lcLibreLinkUp, "LibreLinkUp refused a ticket it had just issued; automatic sign-ins back off");
}

void LibreLinkUpClient::noteUnexplainedRefusal(const corla::CorlaError& error, const AuthSession& session)
{
    if (!auth_ || auth_->token != session.token) {
        return;
    }
    // Counts only refusals of the ticket still in use. Two in a row are let pass and the third
    // discards the ticket; a successful data request in between sets the count back to 0.
    doubtfulAnswers_ += 1;
    if (doubtfulAnswers_ < unexplainedRefusalLimit) {
        return;
    }
    qCInfo(lcLibreLinkUp, "Discarding the ticket after %ld unexplained refusals (%s)",
           static_cast<long>(unexplainedRefusalLimit), logSummary(error).c_str());
    discardTicket(session);
    // Noted as a refusal, so that a service which rejects each new ticket in the same way does not
    // cause a sign-in after every third request.
    throttle_.noteRefusal(error, clock_.instant());
}

QCoro::Task<std::expected<LibreLinkUpClient::Response, LibreLinkUpClient::SendError>>
LibreLinkUpClient::get(std::string path, AuthSession auth, std::stop_token stop)
{
    auto self = shared_from_this();
    // The request goes to the ticket's own region, not to `region_`, which a sign-in may have
    // changed in the meantime.
    auto sending = send(Endpoint{"GET", std::move(path), auth.region, std::nullopt}, auth, stop);
    auto result = co_await sending;
    if (result) {
        throttle_.consecutiveRefusals = 0;
        doubtfulAnswers_ = 0;
        requiredAccountAction_.reset();
        const auto& ticket = result->head.ticket;
        // An answer may bring a fresh ticket. It replaces the one in hand only if that is still
        // the one this request was sent with, so a slow answer cannot overwrite the result of a
        // newer sign-in.
        if (ticket && ticket->token && isUsableToken(*ticket->token) && auth_ && auth_->token == auth.token) {
            auth_ = AuthSession{*ticket->token, renewAfter(*ticket, result->receivedAt), auth.accountID, auth.region};
        }
        co_return result;
    }
    if (const auto* interruption = std::get_if<Interruption>(&result.error());
        interruption && interruption->kind == Interruption::Kind::hostNotFound) {
        // No other host is tried for data, as the ticket belongs to its region.
        co_return std::unexpected(SendError(corla::CorlaError::network(interruption->description)));
    }
    if (const auto* error = std::get_if<corla::CorlaError>(&result.error())) {
        // Statuses from 500 to 599 are the service's own trouble and say nothing about the ticket.
        // Others, such as 404 or a body status of 7, may mean that the ticket has gone bad.
        if (const auto* server = error->as<corla::CorlaError::Server>(); server && (server->status < 500 || server->status > 599)) {
            noteUnexplainedRefusal(*error, auth);
        }
    }
    co_return result;
}

QCoro::Task<ClientResult<LibreLinkUpClient::Response>> LibreLinkUpClient::authorizedGet(std::string path,
                                                                                        std::stop_token stop)
{
    auto self = shared_from_this();
    // A refused ticket that was not just obtained earns one new sign-in and one repetition.
    for (int attempt = 0;; ++attempt) {
        // On the second pass this signs in, as the ticket was discarded, unless another request
        // has obtained a new one already.
        auto obtaining = currentAuth(stop);
        auto current = co_await obtaining;
        if (!current) {
            co_return std::unexpected(current.error());
        }
        auto getting = get(path, current->first, stop);
        auto answer = co_await getting;
        // Whatever the answer taught the client is kept below; a caller who stopped in the
        // meantime gets no result.
        const bool stopped = stop.stop_requested();
        // The stop is looked at only after `get` has stored a renewed ticket and cleared its
        // counters, so a cancelled read still leaves the client up to date.
        if (answer) {
            if (stopped) {
                co_return std::unexpected(ClientError(Platform::Cancelled{}));
            }
            co_return std::move(*answer);
        }
        if (!isUnauthorized(answer.error())) {
            if (stopped) {
                co_return std::unexpected(ClientError(Platform::Cancelled{}));
            }
            co_return std::unexpected(toClientError(answer.error()));
        }
        const bool discarded = discardTicket(current->first);
        // Both tests are needed. The second pass may use a ticket that another request obtained,
        // which does not count as new here, and only `attempt` then ends the loop.
        if (current->second || attempt > 0) {
            noteRefusedNewTicket(discarded);
            if (stopped) {
                co_return std::unexpected(ClientError(Platform::Cancelled{}));
            }
            // Reported as a server error and not as wrong credentials: the password was not what
            // the service refused.
            co_return std::unexpected(ClientError(corla::CorlaError::server(401, std::nullopt)));
        }
        if (stopped) {
            co_return std::unexpected(ClientError(Platform::Cancelled{}));
        }
        qCInfo(lcLibreLinkUp, "LibreLinkUp refused the ticket; signing in again");
    }
}

// Interruptions are for use inside the client and are translated here before they leave it.
ClientError LibreLinkUpClient::toClientError(const SendError& error)
{
    if (const auto* corla = std::get_if<corla::CorlaError>(&error)) {
        return *corla;
    }
    if (std::holds_alternative<Platform::Cancelled>(error)) {
        return Platform::Cancelled{};
    }
    const auto& interruption = std::get<Interruption>(error);
    if (interruption.kind == Interruption::Kind::hostNotFound) {
        return corla::CorlaError::network(interruption.description);
    }
    if (interruption.kind == Interruption::Kind::abandoned) {
        // The caller asked for the stop, so it sees a cancellation, whether or not the request had
        // already gone out.
        return Platform::Cancelled{};
    }
    // What remains is a refused ticket, which callers see as a plain 401.
    return corla::CorlaError::server(401, std::nullopt);
}

bool LibreLinkUpClient::isAbandoned(const SendError& error)
{
    const auto* interruption = std::get_if<Interruption>(&error);
    return interruption && interruption->kind == Interruption::Kind::abandoned;
}

bool LibreLinkUpClient::isUnauthorized(const SendError& error)
{
    const auto* interruption = std::get_if<Interruption>(&error);
    return interruption && interruption->kind == Interruption::Kind::unauthorized;
}

// --- data ---

QCoro::Task<ClientResult<std::vector<corla::Patient>>> LibreLinkUpClient::connections(std::stop_token stop)
{
    auto self = shared_from_this();
    auto getting = authorizedGet(std::string(connectionsPath), stop);
    auto response = co_await getting;
    if (!response) {
        co_return std::unexpected(response.error());
    }
    const auto envelope = response->parsed.envelope<Wire::LossyArray<Wire::ConnectionDTO>>();
    // The head was readable, or `send` would have failed, but the data does not have the expected
    // shape.
    if (!envelope) {
        co_return std::unexpected(ClientError(corla::CorlaError::decoding(unreadable("connections"))));
    }
    co_return people(envelope->data.elements);
}

QCoro::Task<ClientResult<corla::GlucoseFeed>> LibreLinkUpClient::graph(std::string patientID, std::stop_token stop)
{
    auto self = shared_from_this();
    auto getting = authorizedGet(graphPath(patientID), stop);
    auto response = co_await getting;
    if (!response) {
        co_return std::unexpected(response.error());
    }
    const auto envelope = response->parsed.envelope<Wire::GraphPayload>();
    if (!envelope) {
        co_return std::unexpected(ClientError(corla::CorlaError::decoding(graphUnreadable)));
    }
    // Both readings are handed to `makeFeed`, and the system's time zone is asked for at each
    // call, not kept in the client.
    const TimestampReader utc = graphDateFormatters(QTimeZone::utc());
    const TimestampReader local = graphDateFormatters(QTimeZone::systemTimeZone());
    auto feed = makeFeed(envelope->data, patientID, response->receivedAt, response->serverDate, utc, local);
    if (!feed) {
        co_return std::unexpected(ClientError(feed.error()));
    }
    // The client's latest offset, which may come from an earlier answer if this one had no
    // believable Date.
    feed->serverClockOffset = serverClockOffset_;
    co_return std::move(*feed);
}

} // namespace LibreLinkUp
