#pragma once

#include "LibreLinkUp/Client/LibreLinkUpClient.h"
#include "LibreLinkUp/peer/ClientHarness.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/VirtualClock.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

namespace LibreLinkUp::Testing {

/// Collects every log line written while it lives.
class LogCapture {
public:
    LogCapture()
    {
        std::lock_guard lock(mutex());
        lines().clear();
        previous_ = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> all() const
    {
        std::lock_guard lock(mutex());
        return lines();
    }
    std::size_t count(const std::string& fragment) const
    {
        std::size_t n = 0;
        for (const auto& line : all()) {
            n += line.find(fragment) != std::string::npos ? 1 : 0;
        }
        return n;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        std::lock_guard lock(mutex());
        lines().push_back(std::string(context.category ? context.category : "") + ": " + message.toStdString());
    }
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> l;
        return l;
    }
    QtMessageHandler previous_ = nullptr;
};

/// A client against the loopback peer, with time on a virtual clock.
class ClientTest : public ::testing::Test {
protected:
    TestSupport::VirtualClock clock;
    PeerHarness harness{[this] { return clock.now(); }};
    TestPeer& peer = harness.peer;
    std::shared_ptr<SignInGuard> guard = std::make_shared<SignInGuard>();

    LibreLinkUpClock clockFunctions()
    {
        LibreLinkUpClock c;
        c.now = [this] { return clock.now(); };
        c.instant = [this] { return clock.continuous(); };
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
        auto result = TestSupport::runTask(std::move(task), std::chrono::seconds(10));
        if (!result) {
            ADD_FAILURE() << "the operation did not finish";
            throw std::runtime_error("operation did not finish");
        }
        return std::move(*result);
    }

    /// The `CorlaError` of a failed result; nothing for a success or a cancellation.
    template <typename T>
    static std::optional<corla::CorlaError> errorOf(const ClientResult<T>& result)
    {
        if (result) {
            return std::nullopt;
        }
        if (const auto* e = std::get_if<corla::CorlaError>(&result.error())) {
            return *e;
        }
        return std::nullopt;
    }

    template <typename T>
    static bool isCancelled(const ClientResult<T>& result)
    {
        return !result && std::holds_alternative<Platform::Cancelled>(result.error());
    }

    /// Runs the event loop until `condition` holds (loopback round trips only); false when it
    /// did not within the limit.
    static bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (!condition()) {
            if (elapsed.elapsed() > limit.count()) {
                return false;
            }
            QEventLoop loop;
            QTimer::singleShot(2, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return true;
    }

    /// A JSON answer of the service.
    static PeerResponse answer(const std::string& json, int status = 200) { return PeerResponse::json(json, status); }

    /// Requests `leaving` the moment a reply of `manager` made on a new connection has its
    /// status and headers, right after the client itself has seen them, while the body still
    /// comes.
    static QMetaObject::Connection leaveWhenTheAnswerBegins(QNetworkAccessManager& manager, std::stop_source& leaving)
    {
        return QObject::connect(&manager, &QNetworkAccessManager::encrypted, [&leaving](QNetworkReply* reply) {
            QObject::connect(reply, &QNetworkReply::metaDataChanged, [&leaving] { leaving.request_stop(); });
        });
    }
};

} // namespace LibreLinkUp::Testing
