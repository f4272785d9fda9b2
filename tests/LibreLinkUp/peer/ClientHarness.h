#pragma once

#include "LibreLinkUp/Client/LibreLinkUpClient.h"
#include "LibreLinkUp/Client/LibreLinkUpSession.h"
#include "LibreLinkUp/peer/TestPeer.h"

#include <memory>

namespace LibreLinkUp::Testing {

/// A peer, a session routed to it and a way to make clients; the clock is the caller's.
class PeerHarness {
public:
    explicit PeerHarness(std::function<double()> now) : session_(peer.makeSession())
    {
        peer.serviceNow = now;
    }

    std::shared_ptr<LibreLinkUpSession> session() const { return session_; }
    LibreLinkUpCredentials credentials() const { return LibreLinkUpCredentials(peer.account.email, peer.account.password); }

    TestPeer peer;

private:
    std::shared_ptr<LibreLinkUpSession> session_;
};

} // namespace LibreLinkUp::Testing
