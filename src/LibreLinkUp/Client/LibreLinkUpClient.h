#pragma once

#include "CorlaCore/CorlaError.h"
#include "CorlaCore/GlucoseFeed.h"
#include "CorlaCore/Patient.h"
#include "LibreLinkUp/Protocol/LibreLinkUpAccountAction.h"
#include "LibreLinkUp/Protocol/LibreLinkUpClock.h"
#include "LibreLinkUp/Protocol/LibreLinkUpCredentials.h"
#include "LibreLinkUp/Protocol/LibreLinkUpHints.h"
#include "LibreLinkUp/Client/AuthSession.h"
#include "LibreLinkUp/Client/LoginThrottle.h"
#include "LibreLinkUp/Client/SignInGuard.h"
#include "LibreLinkUp/Wire/WireTypes.h"
#include "Platform/Cancellation.h"
#include "Platform/SharedOperation.h"

#include <QByteArray>
#include <QList>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class QNetworkRequest;

namespace LibreLinkUp {

class LibreLinkUpSession;

/// What the client learned, read in one step: hints to save with the sign-in, the service's
/// clock offset and the action the service last demanded.
struct LearnedState {
    LibreLinkUpHints hints;
    std::optional<double> serverClockOffset;
    std::optional<LibreLinkUpAccountAction> requiredAccountAction;
    bool operator==(const LearnedState&) const = default;
};

/// The connection of one LibreLinkUp follower account to the service: signs in when a
/// ticket is needed (one sign-in shared by concurrent callers, held back by the account's
/// sign-in guard and the client's own throttle), renews the ticket before it runs out,
/// follows the service's region redirect, raises the app version when the service demands
/// it, and backs off when the service refuses or pauses.
///
/// Lives on the main thread and is shared through std::shared_ptr; every operation keeps the
/// client alive until it ends. Operations interleave only while they wait for the network
/// or for the shared sign-in, and each re-reads the state after every wait. Every operation
/// takes a stop token: a stopped caller gets `Platform::Cancelled` at once, and its request
/// is aborted unless another caller still waits for the same sign-in.
class LibreLinkUpClient : public std::enable_shared_from_this<LibreLinkUpClient> {
    struct Token {};

public:
    /// The app version sent while the service has demanded none newer.
    static constexpr std::string_view defaultVersion = "4.16.0";

    /// A client with its own sign-in guard, the live continuous clock and `now` as the wall
    /// clock (the system's when empty).
    static std::shared_ptr<LibreLinkUpClient> make(LibreLinkUpCredentials credentials, const LibreLinkUpHints& hints,
                                                   std::shared_ptr<LibreLinkUpSession> session,
                                                   std::function<double()> now = {});
    /// The data source's form: its clock and the guard it keeps for the account.
    static std::shared_ptr<LibreLinkUpClient> make(LibreLinkUpCredentials credentials, const LibreLinkUpHints& hints,
                                                   std::shared_ptr<LibreLinkUpSession> session, LibreLinkUpClock clock,
                                                   std::shared_ptr<SignInGuard> signInGuard);

    LibreLinkUpClient(Token, LibreLinkUpCredentials credentials, const LibreLinkUpHints& hints,
                      std::shared_ptr<LibreLinkUpSession> session, LibreLinkUpClock clock,
                      std::shared_ptr<SignInGuard> signInGuard);
    LibreLinkUpClient(const LibreLinkUpClient&) = delete;
    LibreLinkUpClient& operator=(const LibreLinkUpClient&) = delete;

    // --- operations ---

    /// A sign-in the user asked for (shorter back-off after a refusal); keeps the ticket.
    QCoro::Task<ClientResult<void>> signIn(std::stop_token stop = {});
    /// The one road to a sign-in: joins a running one, else checks the guard and the
    /// throttle and starts one.
    QCoro::Task<ClientResult<AuthSession>> login(bool automatic, std::stop_token stop = {});
    /// The people who share with the account, in the service's order; possibly none.
    QCoro::Task<ClientResult<std::vector<corla::Patient>>> connections(std::stop_token stop = {});
    /// The recent readings, sensor and target range of one person.
    QCoro::Task<ClientResult<corla::GlucoseFeed>> graph(std::string patientID, std::stop_token stop = {});

    // --- state, for reading ---

    /// Region and minimum version as held, and the guard's lock end while it runs.
    LibreLinkUpHints hints() const;
    /// The service's clock minus this computer's, from the last usable Date header.
    std::optional<double> serverClockOffset() const { return serverClockOffset_; }
    std::optional<LibreLinkUpAccountAction> requiredAccountAction() const { return requiredAccountAction_; }
    LearnedState learned() const;
    /// A ticket is held and its renewal is not due.
    bool isSignedIn() const;
    /// No ticket, its renewal is due, or the service demands an action in its app.
    bool needsSignIn() const;

    const LibreLinkUpCredentials& credentials() const { return credentials_; }
    const std::shared_ptr<SignInGuard>& signInGuard() const { return signInGuard_; }
    const std::optional<std::string>& region() const { return region_; }
    const std::optional<std::string>& minimumVersion() const { return minimumVersion_; }
    const LoginThrottle& throttle() const { return throttle_; }
    const std::optional<AuthSession>& auth() const { return auth_; }
    std::int64_t doubtfulAnswers() const { return doubtfulAnswers_; }

private:
    using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

    /// Errors of the client's own flow that never leave it.
    struct Interruption {
        /// `abandoned`: the caller stopped while the request was under way, and the client
        /// aborted it before any answer arrived; the service may have seen it all the same.
        enum class Kind { hostNotFound, unauthorized, abandoned };
        Kind kind;
        std::string description;
    };
    using SendError = std::variant<corla::CorlaError, Platform::Cancelled, Interruption>;

    struct Endpoint {
        QByteArray method;
        std::string path;
        std::optional<std::string> region;
        std::optional<QByteArray> body;
        // Called once when the answer's status and headers have arrived.
        std::function<void()> answerBegan = {};
    };
    struct HTTPAnswer {
        int status = 0;
        QByteArray body;
        HeaderList headers;
    };
    struct Response {
        QByteArray data;
        Wire::ResponseHead head;
        double receivedAt = 0;
        std::optional<double> serverDate;
        /// The body as parsed for the head; the exchange reads its envelope from it.
        Wire::WireBody parsed;
    };
    using LoginOperation = SignInGuard::SignInRun;

    QCoro::Task<std::expected<Response, SendError>> send(Endpoint endpoint, std::optional<AuthSession> auth,
                                                         std::stop_token stop);
    QNetworkRequest buildRequest(const Endpoint& endpoint, const std::optional<AuthSession>& auth) const;
    QCoro::Task<std::expected<HTTPAnswer, SendError>> perform(QNetworkRequest request, Endpoint endpoint,
                                                              std::stop_token stop);
    std::optional<double> serverDateOf(const HeaderList& headers, double receivedAt);
    void adoptClockOffset(double offset);
    bool adoptMinimumVersion(const std::string& version);
    std::string versionToSend() const;

    QCoro::Task<ClientResult<std::pair<AuthSession, bool>>> currentAuth(std::stop_token stop);
    // `answerBegan` is called when the service has begun to answer a sign-in: from then on
    // its verdict is awaited even when every caller stops waiting.
    QCoro::Task<ClientResult<AuthSession>> performLogin(std::stop_token stop, std::function<void()> answerBegan);
    // What a sign-in's verdict means for this client's ticket and throttle (the account's
    // guard learns it once, from the client that sent it).
    void noteSignedIn(const AuthSession& session);
    void noteRefused(const corla::CorlaError& error);
    QCoro::Task<ClientResult<AuthSession>> requestTicket(std::stop_token stop, std::function<void()> answerBegan);
    // A 429's status and Retry-After, counted as soon as the headers arrive.
    void noteRateLimitHead(const HeaderList& headers);
    std::optional<double> renewAfter(const Wire::TicketDTO& ticket, double receivedAt) const;
    bool discardTicket(const AuthSession& session);
    void noteRefusedNewTicket(bool discarded);
    void noteUnexplainedRefusal(const corla::CorlaError& error, const AuthSession& session);
    QCoro::Task<std::expected<Response, SendError>> get(std::string path, AuthSession auth, std::stop_token stop);
    QCoro::Task<ClientResult<Response>> authorizedGet(std::string path, std::stop_token stop);

    static ClientError toClientError(const SendError& error);
    static bool isUnauthorized(const SendError& error);
    static bool isAbandoned(const SendError& error);

    std::optional<double> serverClockOffset_;
    std::optional<LibreLinkUpAccountAction> requiredAccountAction_;
    const LibreLinkUpCredentials credentials_;
    const std::shared_ptr<LibreLinkUpSession> session_;
    const LibreLinkUpClock clock_;
    const std::shared_ptr<SignInGuard> signInGuard_;
    std::optional<std::string> region_;
    std::optional<std::string> minimumVersion_;
    LoginThrottle throttle_;
    std::optional<AuthSession> auth_;
    /// The last sign-in this client sent (others of the account may join it).
    std::weak_ptr<LoginOperation> ownLogin_;
    std::int64_t doubtfulAnswers_ = 0;
    bool reportedUnbelievableDate_ = false;
};

/// Whether `token` may go into a header: non-empty, and every byte visible ASCII
/// (0x21–0x7E), so that text from outside can never end or split the request's header.
bool isUsableToken(std::string_view token);

} // namespace LibreLinkUp
