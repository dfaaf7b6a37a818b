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

// ---- private temporary files and mail ----------------------------------------
// Exported files handed to the desktop live in the program's private
// temporary folder; no shell sees their names: programs get them in their
// argument vector.
namespace qmx {

class TTempFolder;

// The absolute path of an existing regular file inside the private folder
// (any depth, no symbolic link leaving it); empty otherwise.
std::string PrivateTempFile(const TTempFolder& folder, const std::string& path);
// Hands such a file to the desktop's handler for its type. False when the
// file is not one, or the desktop could not open it. Window thread.
bool OpenPrivateTempFile(const TTempFolder& folder, const std::string& path);

// The full path of a program found along PATH; empty when there is none.
std::string FindProgramOnPath(const std::string& name);
// Whether the desktop has a program for files with this extension (no
// point): the type's default handler as xdg-mime reports it.
bool HasDesktopHandler(const std::string& extension);
// xdg-email is on PATH.
bool CanMailFiles();
// Starts xdg-email with the subject and the private file as attachment; it
// runs on its own (its mail program may read the file much later). False
// when the file is no private file or the program could not be started.
bool MailPrivateTempFile(const TTempFolder& folder, const std::string& path, const std::string& subject);

}  // namespace qmx
