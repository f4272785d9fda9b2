#pragma once

#include <QKeySequence>
#include <QObject>

#include <functional>

namespace QuarnelBrenlowe {

// Ctrl+Q, the application's Quit, in every window of the application: installed once on the
// application object, it takes a Ctrl+Q key press that reached a window as a plain key, that
// is one no shortcut of the window took. A window that binds Ctrl+Q to its own Quit (the
// dashboard's application menu, the tray's popover, which closes itself first) keeps it, and
// since a key press is either taken by a shortcut or delivered, never both, one press quits
// once. Main thread only.
class QuitShortcut final : public QObject {
    Q_OBJECT
public:
    static QKeySequence keys() { return QKeySequence(Qt::CTRL | Qt::Key_Q); }

    // `quit` runs on the next turn of the event loop, outside the key's delivery: it may ask
    // in a modal dialog.
    explicit QuitShortcut(std::function<void()> quit, QObject* parent = nullptr);
    ~QuitShortcut() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> quit_;
};

} // namespace QuarnelBrenlowe
