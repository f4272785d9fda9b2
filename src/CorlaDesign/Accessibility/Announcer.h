#pragma once

#include <QString>
#include <QWidget>

namespace corla {

/// Says a short text through the screen reader, whether or not the focus is near: Qt 6.4
/// has no announcement call and its Linux bridge drops alert events, but Orca speaks an
/// object of the notification role the moment it starts showing. The announcer is that
/// object: an empty, unfocusable child of the window that is shown anew, named with the
/// text, for every announcement.
class Announcer final : public QWidget {
    Q_OBJECT
public:
    explicit Announcer(QWidget* parent);

    /// Speaks `text` (again, also when it is the text spoken last).
    void announce(const QString& text);
    /// Takes the last announcement away (nothing is spoken).
    void clear();
    /// The text announced last, while it stands.
    QString current() const { return isHidden() ? QString() : accessibleName(); }
};

} // namespace corla
