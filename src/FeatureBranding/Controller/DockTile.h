#pragma once

#include <QImage>

#include <optional>

namespace FeatureBranding {

// Where the live icon is shown. The controller sets an image (or none, for the
// application's standard icon) and then asks the tile to show what it was given.
class DockTile {
public:
    virtual ~DockTile();
    // None: the standard application icon.
    virtual void setImage(std::optional<QImage> image) = 0;
    virtual void display() = 0;
    // Whether anything shows the icon now. While nothing does, the controller draws nothing
    // and plans no wake-up; the shell tells it when the icon shows again.
    virtual bool isSeen() const { return true; }
};

// A tile that keeps what it was given, for tests and previews.
class InMemoryDockTile final : public DockTile {
public:
    void setImage(std::optional<QImage> image) override
    {
        image_ = std::move(image);
        ++imageCount;
    }
    void display() override
    {
        shown = image_;
        ++displayCount;
    }
    bool isSeen() const override { return seen; }

    std::optional<QImage> shown;
    bool seen = true;
    int imageCount = 0;
    int displayCount = 0;

private:
    std::optional<QImage> image_;
};

} // namespace FeatureBranding
