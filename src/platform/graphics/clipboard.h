// The clipboard of texts and pictures, behind an interface so that code
// which copies (charts, report pages, exported data) can be tested with a
// clipboard in memory. Each Set replaces the whole clipboard content.
// Pictures travel as PNG bytes; metafiles (vector drawings) as SVG text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qmx {

class IClipboard {
public:
    virtual ~IClipboard() = default;
    virtual void Clear() = 0;

    virtual void SetText(std::string_view utf8) = 0;
    virtual bool HasText() const = 0;
    virtual std::string GetText() const = 0;  // empty without text

    virtual void SetPicture(const std::vector<uint8_t>& png) = 0;
    virtual bool HasPicture() const = 0;
    virtual std::vector<uint8_t> GetPicture() const = 0;  // PNG; empty without a picture

    virtual void SetMetafile(std::string_view svg) = 0;
    virtual bool HasMetafile() const = 0;
    virtual std::string GetMetafile() const = 0;  // SVG; empty without a metafile
};

// The desktop's clipboard. Needs the application's GUI session; without it
// the clipboard holds nothing and takes nothing.
std::unique_ptr<IClipboard> CreateSystemClipboard();

}  // namespace qmx
