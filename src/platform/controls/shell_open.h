// Opening a web address in the desktop's browser, and a file of the
// program folder with the desktop's handler for its type.
#pragma once

#include <string>

namespace qmx {

// True for an absolute http or https address with a host; anything else
// (files, programs, other schemes) is not handed to the desktop.
bool IsWebAddress(const std::string& url);

// Hands a web address to the desktop's browser. False when the address is
// not a web address or the desktop could not open it. Window thread.
bool OpenWebAddress(const std::string& url);

// The absolute path of a file directly in the program folder: fileName must
// be a plain name (no folder part, not "." or ".."); empty otherwise.
std::string ProgramFolderFile(const std::string& programFolder, const std::string& fileName);

// Hands that file, by its absolute path, to the desktop's handler for its
// type. False when the name is not a plain name, the file is not there or
// the desktop could not open it. Window thread.
bool OpenProgramFolderFile(const std::string& programFolder, const std::string& fileName);

}  // namespace qmx
