// File and folder names the file commands and dialogs build: the file-name
// form of machine data, the folder-browse dialog, and the tests on folder
// texts. Window-free; the dialogs go through the dialog service.
#pragma once

#include <string>
#include <string_view>

namespace qmx {

class IDialogService;

// The text with every character other than "0"-"9", "a"-"z", "A"-"Z" and "_"
// replaced by one "_": one per character (code point) of the UTF-8 text, so
// national letters, blanks and points each give one "_". A byte that is no
// part of a well-formed UTF-8 character counts as one character.
std::string SanitizeFileName(std::string_view text);

// The last component of a folder text: what follows its last path separator;
// empty when the text ends with a separator (or is empty).
std::string LastPathComponent(std::string_view folder);

// The folder-browse dialog over the whole file system, titled title. When the
// operator chooses a folder, folder becomes its path with a trailing
// separator and the result is true; cancelled, folder keeps its value.
bool BrowseForFolder(IDialogService& dialogs, const std::string& title, std::string& folder);

}  // namespace qmx
