#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace SnapshotKit {

/// The widget a scene hands the runner: it shows one view filling it and keeps alive what
/// that view reads (settings, stores, models). The view goes first, then the fixtures, so no
/// view ever outlives what it reads.
class FixtureHost final : public QWidget {
public:
    FixtureHost();
    ~FixtureHost() override;

    /// Keeps a fixture alive as long as the host.
    template <typename T>
    T& keep(std::shared_ptr<T> fixture)
    {
        T& ref = *fixture;
        fixtures_.push_back(std::move(fixture));
        return ref;
    }
    /// Shows `view` over the whole host; the host takes it.
    QWidget* show(std::unique_ptr<QWidget> view);
    QWidget* view() const { return view_; }
    /// Runs once, on the turn of the event loop after the host is first shown (a view that
    /// draws only when asked).
    std::function<void()> onShown;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::vector<std::shared_ptr<void>> fixtures_;
    QWidget* view_ = nullptr;
};

} // namespace SnapshotKit
