#pragma once

// What the window system lets the application do with its own windows.
namespace corla::widgets {

/// Whether the application runs as a native Wayland client. The compositor then places its
/// windows, decides whether they stay above or below others and never says where they are:
/// a window's place can neither be set nor saved.
bool runsOnWayland();

} // namespace corla::widgets
