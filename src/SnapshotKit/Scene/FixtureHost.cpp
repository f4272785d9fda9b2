/*
 * Holds one replaceable view and controls the order in which that view and its fixtures are
 * destroyed.
 */
#include "SnapshotKit/Scene/FixtureHost.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace SnapshotKit {

FixtureHost::FixtureHost()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

FixtureHost::~FixtureHost()
{
    // Left to QWidget, the child view would go after the members, so after its fixtures.
    delete view_;
    view_ = nullptr;
    // Last in, first out: a store goes before the settings it reads.
    while (!fixtures_.empty()) {
        fixtures_.pop_back();
    }
}

QWidget* FixtureHost::show(std::unique_ptr<QWidget> view)
{
    delete view_;
    view_ = view.release();
    layout()->addWidget(view_);
    return view_;
}

void FixtureHost::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (onShown) {
        // onShown is emptied here, so a second show queues nothing.
        QTimer::singleShot(0, this, [action = std::exchange(onShown, nullptr)] { action(); });
    }
}

} // namespace SnapshotKit
