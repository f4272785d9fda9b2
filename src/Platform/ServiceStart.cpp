/*
 * Keeps one process-wide set of the services made but not yet started; its mutex also guards each
 * `started_` flag.
 */
#include "Platform/ServiceStart.h"

#include <mutex>
#include <set>

namespace Platform {

namespace {

struct Ledger {
    std::mutex mutex;
    std::set<const ServiceStart*> waiting;
};

Ledger& ledger()
{
    // Built on first use, so even a static ServiceStart can register.
    static Ledger instance;
    return instance;
}

} // namespace

ServiceStart::ServiceStart(const char* service)
    : service_(service)
{
    std::lock_guard lock(ledger().mutex);
    ledger().waiting.insert(this);
}

ServiceStart::~ServiceStart()
{
    std::lock_guard lock(ledger().mutex);
    ledger().waiting.erase(this);
}

void ServiceStart::markStarted()
{
    std::lock_guard lock(ledger().mutex);
    started_ = true;
    // The destructor's later erase then finds nothing, which is harmless.
    ledger().waiting.erase(this);
}

bool ServiceStart::isStarted() const
{
    std::lock_guard lock(ledger().mutex);
    return started_;
}

QStringList ServiceStart::neverStarted()
{
    std::lock_guard lock(ledger().mutex);
    QStringList names;
    for (const ServiceStart* entry : ledger().waiting) {
        names << QString::fromLatin1(entry->service_);
    }
    // The set is ordered by address, which varies between runs.
    names.sort();
    return names;
}

} // namespace Platform
