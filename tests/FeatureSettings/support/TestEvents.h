#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>

#include <memory>

namespace FeatureSettingsTests {

/// Counts the emissions of one signal.
class SignalCounter {
public:
    template <typename Object, typename Signal>
    SignalCounter(Object* object, Signal signal) : count_(std::make_shared<int>(0))
    {
        QObject::connect(object, signal, [count = count_] { ++*count; });
    }
    int count() const { return *count_; }

private:
    std::shared_ptr<int> count_;
};

/// A key press and release as the keyboard would deliver them to `widget`.
inline void pressKey(QWidget* widget, int key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

/// Types `text` into `widget`, one character after another.
inline void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        pressKey(widget, 0, QString(c));
    }
}

/// A left click at `point` of `widget`.
inline void clickAt(QWidget* widget, QPointF point)
{
    const QPointF global = widget->mapToGlobal(point);
    QMouseEvent press(QEvent::MouseButtonPress, point, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, point, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

} // namespace FeatureSettingsTests
