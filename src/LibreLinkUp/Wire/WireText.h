#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

namespace LibreLinkUp::Wire {

/// A text member of the service's JSON that is short almost always: kept inside the value
/// up to `inlineCapacity` bytes, on the heap beyond. A day's graph carries 2,880 time
/// stamps of about 22 bytes, each one allocation too many for std::string's own short
/// buffer; with this they cost none. Behaves as an immutable string otherwise.
class WireText {
public:
    static constexpr std::size_t inlineCapacity = 31;

    WireText() = default;
    WireText(std::string_view text) { assign(text); }
    WireText(const char* text) : WireText(std::string_view(text)) {}
    WireText(const std::string& text) : WireText(std::string_view(text)) {}
    WireText(std::string&& text)
    {
        if (text.size() <= inlineCapacity)
            assign(text);
        else {
            long_ = std::move(text);
            shortSize_ = onHeap;
        }
    }

    std::string_view view() const
    {
        return isInline() ? std::string_view(short_, shortSize_) : std::string_view(long_);
    }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(view()); }
    std::size_t size() const { return view().size(); }
    bool empty() const { return view().empty(); }

    friend bool operator==(const WireText& a, const WireText& b) { return a.view() == b.view(); }
    friend bool operator==(const WireText& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const WireText& a, const std::string& b) { return a.view() == b; }
    friend bool operator==(const WireText& a, const char* b) { return a.view() == b; }
    friend std::ostream& operator<<(std::ostream& out, const WireText& text) { return out << text.view(); }

private:
    static constexpr std::uint8_t onHeap = 0xFF;

    bool isInline() const { return shortSize_ != onHeap; }
    void assign(std::string_view text)
    {
        if (text.size() <= inlineCapacity) {
            if (!text.empty())
                std::memcpy(short_, text.data(), text.size());
            shortSize_ = static_cast<std::uint8_t>(text.size());
        } else {
            long_.assign(text);
            shortSize_ = onHeap;
        }
    }

    std::string long_;
    char short_[inlineCapacity] = {};
    std::uint8_t shortSize_ = 0;
};

} // namespace LibreLinkUp::Wire
