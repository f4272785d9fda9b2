#pragma once

#include "LibreLinkUp/Client/LibreLinkUpClient.h"
#include "LibreLinkUp/Protocol/LibreLinkUpHosts.h"
#include "LibreLinkUp/Client/LibreLinkUpSession.h"
#include "LibreLinkUp/peer/TestPeer.h"

#include <memory>

namespace LibreLinkUp::Testing {

/// Host names under the reserved ".test" domain: should a request ever miss the peer, no
/// name it asks for exists anywhere.
inline LibreLinkUpHostTable loopbackHostTable()
{
    LibreLinkUpHostTable hosts;
    hosts.global = "api.libreview.test";
    hosts.russia = "api.libreview-ru.test";
    hosts.china = "api-cn.freestyle.test";
    hosts.regionalSuffix = ".libreview.test";
    return hosts;
}

/// A peer, a session routed to it and a way to make clients; the clock is the caller's.
class PeerHarness {
public:
    explicit PeerHarness(std::function<double()> now) : session_(LibreLinkUpSession::makeURLSession())
    {
        peer.serviceNow = now;
        peer.route(*session_);
    }

    std::shared_ptr<LibreLinkUpSession> session() const { return session_; }
    LibreLinkUpCredentials credentials() const { return LibreLinkUpCredentials(peer.account.email, peer.account.password); }

private:
    ScopedHostTable hosts_{loopbackHostTable()};

public:
    TestPeer peer;

private:
    std::shared_ptr<LibreLinkUpSession> session_;
};

} // namespace LibreLinkUp::Testing
