#pragma once

#include <QWidget>

namespace corla {

/// A stand-in for one part of a picture that a widget paints in one piece (a statistic
/// tile in a grid): an unpainted child laid over the part, a Tab stop that screen readers
/// read as a label with the part's spoken text. It draws only a focus ring while it has the
/// keyboard focus.
class ReadableSpot final : public QWidget {
    Q_OBJECT
public:
    explicit ReadableSpot(QWidget* parent);

    /// The spoken text; a screen reader hears of a change only when the text changed.
    void setText(const QString& text);
    QString text() const { return accessibleName(); }
    /// The corner radius of the ring, to follow the part's own shape.
    void setRingRadius(double radius);
    /// Read as a heading (a title a screen reader lists and jumps to) instead of as text.
    void setHeading(bool heading);
    bool isHeading() const { return heading_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    double radius_ = 12;
    bool heading_ = false;
};

} // namespace corla
