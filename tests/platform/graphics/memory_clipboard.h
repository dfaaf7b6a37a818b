// The clipboard in memory, for code that copies and pastes without a desktop.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/clipboard.h"

namespace qmx {

// A clipboard in memory in place of the desktop's; counts the changes.
class TMemoryClipboard : public IClipboard {
public:
    void Clear() override {
        hasText_ = false;
        text_.clear();
        png_.clear();
        svg_.clear();
        ++changes_;
    }
    void SetText(std::string_view utf8) override {
        Clear();
        hasText_ = true;
        text_ = utf8;
    }
    bool HasText() const override { return hasText_; }
    std::string GetText() const override { return text_; }
    void SetPicture(const std::vector<uint8_t>& png) override {
        Clear();
        png_ = png;
    }
    bool HasPicture() const override { return !png_.empty(); }
    std::vector<uint8_t> GetPicture() const override { return png_; }
    void SetMetafile(std::string_view svg) override {
        Clear();
        svg_ = svg;
    }
    bool HasMetafile() const override { return !svg_.empty(); }
    std::string GetMetafile() const override { return svg_; }
    int Changes() const { return changes_; }

private:
    bool hasText_ = false;
    std::string text_;
    std::vector<uint8_t> png_;
    std::string svg_;
    int changes_ = 0;
};

}  // namespace qmx
