// The loopback peer in a process of its own, for tests that measure the client's memory and
// must not count the peer's (its TLS buffers and what it has queued to send).
//
// Prints "port <n>", the certificate it presents (PEM) and "ready" on standard output, then
// serves as the stand-in service. The first people request is answered without end (a
// chunked body that never stops). A line "streamed" on standard input is answered with
// "streamed <bytes>", the body bytes sent so far; the end of standard input ends the peer.
#include "LibreLinkUp/peer/TestPeer.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <unistd.h>

#include <cstdio>
#include <string>

using LibreLinkUp::Testing::PeerResponse;
using LibreLinkUp::Testing::TestPeer;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestPeer peer;
    PeerResponse endless = PeerResponse::json(R"({"status":0,"data":[)");
    endless.endlessChunks = true;
    peer.enqueue("/llu/connections", endless);

    std::printf("port %u\n%s\nready\n", static_cast<unsigned>(peer.port()),
                TestPeer::certificate().toPem().constData());
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string line;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            QCoreApplication::quit();
            return;
        }
        line.append(buffer, static_cast<std::size_t>(n));
        for (auto end = line.find('\n'); end != std::string::npos; end = line.find('\n')) {
            if (line.substr(0, end) == "streamed") {
                std::printf("streamed %lld\n", static_cast<long long>(peer.bytesStreamed()));
                std::fflush(stdout);
            }
            line.erase(0, end + 1);
        }
    });
    return QCoreApplication::exec();
}
