#pragma once

class QWidget;

namespace corla {

// What screen readers are told of the application's windows as they open.

/// From now on, Qt's accessibility events about the objects of a window that has never been
/// on screen are not sent: a window being built names and shows every object in it, one event
/// each (hundreds for the settings window), none of which a screen reader can use, since no
/// screen reader has met the window yet; they fill its queue, and it says nothing of the
/// window until it has worked through them. It reads the objects as they are once the window
/// is shown. Events of windows shown before, and of objects that are no widget, go out as
/// they come. Once per process; later calls do nothing.
void holdBackEventsOfUnshownWindows();

/// Whether the events of `window` (a top-level widget) are sent: it has been on screen.
bool hasBeenShown(const QWidget& window);

/// From now on, a window of the application that loses the focus to another of its windows
/// stops being the active window as it hears of it: Qt moves the focus by telling the window
/// that had it first, while that window is still the active one, and its bridge then tells
/// screen readers that window was activated just before the new one is; they hear two
/// activations where one window opened. Once per process; later calls do nothing.
void handOverActivationsAtOnce();

} // namespace corla
