// Opening a web address in the desktop's browser.
#pragma once

#include <string>

namespace qmx {

// True for an absolute http or https address with a host; anything else
// (files, programs, other schemes) is not handed to the desktop.
bool IsWebAddress(const std::string& url);

// Hands a web address to the desktop's browser. False when the address is
// not a web address or the desktop could not open it. Window thread.
bool OpenWebAddress(const std::string& url);

}  // namespace qmx
