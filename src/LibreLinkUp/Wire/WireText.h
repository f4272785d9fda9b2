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
/// buffer; with this they cost none, and the value is no larger than a std::string.
/// Behaves as an immutable string otherwise.
class WireText {
public:
    static constexpr std::size_t inlineCapacity = 31;

    WireText() = default;
    WireText(std::string_view text) { assign(text); }
    WireText(const char* text) : WireText(std::string_view(text)) {}
    WireText(const std::string& text) : WireText(std::string_view(text)) {}
    WireText(const WireText& other) { assign(other.view()); }
    WireText(WireText&& other) noexcept { take(other); }
    WireText& operator=(const WireText& other)
    {
        if (this != &other) {
            WireText copy(other);
            release();
            take(copy);
        }
        return *this;
    }
    WireText& operator=(WireText&& other) noexcept
    {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    ~WireText() { release(); }

    std::string_view view() const
    {
        if (size_ != onHeap)
            return std::string_view(bytes_, size_);
        const Heap h = heap();
        return std::string_view(h.data, h.size);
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
    /// A longer text: kept in `bytes_` (copied in and out, so no alignment is needed).
    struct Heap {
        char* data;
        std::size_t size;
    };
    static_assert(sizeof(Heap) <= inlineCapacity);
    static constexpr std::uint8_t onHeap = 0xFF;

    Heap heap() const
    {
        Heap h;
        std::memcpy(&h, bytes_, sizeof h);
        return h;
    }
    void assign(std::string_view text)
    {
        if (text.size() <= inlineCapacity) {
            if (!text.empty())
                std::memcpy(bytes_, text.data(), text.size());
            size_ = static_cast<std::uint8_t>(text.size());
            return;
        }
        const Heap h{new char[text.size()], text.size()};
        std::memcpy(h.data, text.data(), text.size());
        std::memcpy(bytes_, &h, sizeof h);
        size_ = onHeap;
    }
    /// Takes over `other`'s text (the heap block included) and leaves it empty.
    void take(WireText& other) noexcept
    {
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        size_ = other.size_;
        other.size_ = 0;
    }
    void release() noexcept
    {
        if (size_ == onHeap)
            delete[] heap().data;
        size_ = 0;
    }

    char bytes_[inlineCapacity] = {};
    std::uint8_t size_ = 0;
};

} // namespace LibreLinkUp::Wire
