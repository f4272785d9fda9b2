#include "LibreLinkUp/Client/LibreLinkUpClient.h"
#include "LibreLinkUp/peer/ClientHarness.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <optional>

using namespace LibreLinkUp;
using namespace LibreLinkUp::Testing;

namespace {

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "LibreLinkUpBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

/// Drives `task` on a nested event loop until it finishes.
template <typename T>
std::optional<T> drive(QCoro::Task<T> task)
{
    std::optional<T> result;
    QEventLoop loop;
    auto wrap = [](QCoro::Task<T> inner, std::optional<T>* out, QEventLoop* l) -> QCoro::Task<void> {
        out->emplace(co_await inner);
        l->quit();
    };
    auto running = wrap(std::move(task), &result, &loop);
    if (!result) {
        QTimer::singleShot(10'000, &loop, [&loop] { loop.exit(1); });
        loop.exec();
    }
    return result;
}

// One authorised graph request end to end over loopback HTTPS: headers, TLS on a kept-alive
// connection, the answer's rules, JSON decoding and the mapping to a feed.
void BM_AuthorisedGraphRequest(benchmark::State& state)
{
    application();
    PeerHarness harness([] { return systemNow(); });
    auto client = LibreLinkUpClient::make(harness.credentials(), {}, harness.session());
    if (!drive(client->signIn()).value_or(ClientResult<void>(std::unexpected(ClientError(Platform::Cancelled{}))))) {
        state.SkipWithError("sign-in against the loopback peer failed");
        return;
    }
    for (auto _ : state) {
        auto feed = drive(client->graph("patient-1"));
        if (!feed || !*feed) {
            state.SkipWithError("graph request failed");
            return;
        }
        benchmark::DoNotOptimize(feed->value().history.size());
    }
    state.counters["sign-ins"] = harness.peer.signInCount();
}
BENCHMARK(BM_AuthorisedGraphRequest)->Unit(benchmark::kMicrosecond);

} // namespace
