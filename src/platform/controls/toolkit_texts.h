// The GUI runtime's own texts in the program's language: the standard
// buttons of message boxes, the file, print and printer dialogs come from
// the runtime's translation files, which the program's language files do
// not hold. One per application; window thread only.
#pragma once

#include <memory>
#include <string>

namespace qmx {

class TToolkitTexts {
public:
    // folder: where the runtime's translation files lie; empty: the
    // runtime's own translations folder.
    explicit TToolkitTexts(std::string folder = {});
    ~TToolkitTexts();
    TToolkitTexts(const TToolkitTexts&) = delete;
    TToolkitTexts& operator=(const TToolkitTexts&) = delete;

    // The runtime's texts for the language id ("pl", "de", ...): its
    // translation file for that language in use, the one used before given
    // up. English, or a language without a file, leaves the runtime's own
    // (English) texts; false then.
    bool Use(const std::string& languageId);
    // The language whose file is in use; empty for the runtime's own texts.
    const std::string& InUse() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qmx
