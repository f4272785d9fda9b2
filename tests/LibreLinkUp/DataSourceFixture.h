/*
 * Test support for the data source: a credential store that counts its reads and can fail them,
 * and a fixture that owns one data source at a time. A test keeps its own shared handle to the
 * store, passes one to makeSource, polls, and compares the load count with the requests the
 * loopback peer recorded. Dropping the source also runs the event loop, while the clock and the
 * peer of the base fixture still exist.
 */
#pragma once

#include "LibreLinkUp/Client/ClientFixture.h"
#include "LibreLinkUp/Credentials/InMemoryCredentialStore.h"
#include "LibreLinkUp/LibreLinkUpDataSource.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace LibreLinkUp::Testing {

/// An in-memory store that counts its reads and can be told to fail them.
class ScriptedStore final : public CredentialStoring {
public:
    explicit ScriptedStore(std::optional<LibreLinkUpCredentials> credentials = std::nullopt)
        : inner_(std::move(credentials))
    {
    }

    /// The next loads fail with this error (until cleared with nothing).
    void failLoads(std::optional<CredentialStoreError> error)
    {
        std::lock_guard lock(mutex_);
        failure_ = std::move(error);
    }
    int loads() const { return loads_.load(); }
    InMemoryCredentialStore::State state() const { return inner_.state(); }
    const InMemoryCredentialStore& inner() const { return inner_; }

    std::expected<std::optional<LibreLinkUpCredentials>, CredentialStoreError> loadCredentials() const override
    {
        // Counted before the failure check, so a refused read counts too: one failed and one good
        // load give 2.
        ++loads_;
        {
            // Held only for the check, not while the inner store reads. The error is copied out,
            // so it stays set for later loads.
            std::lock_guard lock(mutex_);
            if (failure_) {
                return std::unexpected(*failure_);
            }
        }
        return inner_.loadCredentials();
    }
    std::expected<void, CredentialStoreError> saveCredentials(const LibreLinkUpCredentials& credentials) const override
    {
        return inner_.saveCredentials(credentials);
    }
    std::expected<void, CredentialStoreError> deleteCredentials() const override { return inner_.deleteCredentials(); }
    LibreLinkUpHints loadHints(std::string_view email) const override { return inner_.loadHints(email); }
    std::expected<void, CredentialStoreError> saveHints(const LibreLinkUpHints& hints,
                                                        std::string_view email) const override
    {
        return inner_.saveHints(hints, email);
    }

private:
    InMemoryCredentialStore inner_;
    // Mutable because loadCredentials is const: the data source holds its store through a pointer
    // to const.
    mutable std::mutex mutex_;
    std::optional<CredentialStoreError> failure_;
    mutable std::atomic<int> loads_{0};
};

/// A data source over the loopback peer, with time on the virtual clock.
class DataSourceTest : public ClientTest {
protected:
    void TearDown() override { destroySource(); }

    // The old source goes first, so two never share the session and clock. The returned reference
    // ends with the next makeSource or destroySource.
    LibreLinkUpDataSource& makeSource(std::shared_ptr<const CredentialStoring> store,
                                      std::optional<std::string> selected = std::nullopt)
    {
        destroySource();
        source = std::make_unique<LibreLinkUpDataSource>(std::move(store), std::move(selected), harness.session(),
                                                         clockFunctions());
        return *source;
    }

    /// Drops the data source and lets what it left running end.
    void destroySource()
    {
        source.reset();
        TestSupport::processEvents(5);
    }

    std::shared_ptr<ScriptedStore> savedStore()
    {
        return std::make_shared<ScriptedStore>(harness.credentials());
    }

    // Gives nothing for success and also for an error of another kind, so a test that expects a
    // failure should compare with a concrete error.
    template <typename T>
    static std::optional<corla::CorlaError> corlaError(const LibreLinkUpDataSource::Result<T>& result)
    {
        if (result) {
            return std::nullopt;
        }
        if (const auto* e = std::get_if<corla::CorlaError>(&result.error())) {
            return *e;
        }
        return std::nullopt;
    }

    // Compares whole paths: a request for /llu/connections/patient-1/graph does not count towards
    // /llu/connections.
    int requestsTo(const QByteArray& path) const
    {
        int n = 0;
        for (const auto& request : peer.requests()) {
            n += request.path == path ? 1 : 0;
        }
        return n;
    }
    int peopleRequests() const { return requestsTo("/llu/connections"); }
    int graphRequests(const std::string& id = "patient-1") const
    {
        return requestsTo(QByteArray::fromStdString("/llu/connections/" + id + "/graph"));
    }

    std::unique_ptr<LibreLinkUpDataSource> source;
};

} // namespace LibreLinkUp::Testing
