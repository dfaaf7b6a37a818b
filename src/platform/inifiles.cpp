/*
 * Gives TIniFile bodies that keep the constructor's two strings but touch no file. Reads hand back
 * the caller's default, existence checks answer false, and the writing, erasing and updating calls
 * change nothing, so call order has no effect on results.
 */
#include "inifiles.h"

#include "strings.h"

namespace qmx {

// Temporary bodies; the full implementation follows.
struct TIniFile::Data {};

TIniFile::TIniFile(std::string fileName, std::string codePage)
    : fileName_(std::move(fileName)), codePage_(std::move(codePage)), data_(std::make_unique<Data>()) {}
// Defined here, where Data is a complete type, because destroying the owning pointer needs its
// full definition.
TIniFile::~TIniFile() = default;
// Copies def into a new string, so the result does not depend on the lifetime of the caller's
// view.
std::string TIniFile::ReadString(std::string_view, std::string_view, std::string_view def) const { return std::string(def); }
int64_t TIniFile::ReadInteger(std::string_view, std::string_view, int64_t def) const { return def; }
bool TIniFile::ReadBool(std::string_view, std::string_view, bool def) const { return def; }
double TIniFile::ReadFloat(std::string_view, std::string_view, double def) const { return def; }
void TIniFile::WriteString(std::string_view, std::string_view, std::string_view) {}
void TIniFile::WriteInteger(std::string_view, std::string_view, int64_t) {}
void TIniFile::WriteBool(std::string_view, std::string_view, bool) {}
void TIniFile::WriteFloat(std::string_view, std::string_view, double) {}
bool TIniFile::SectionExists(std::string_view) const { return false; }
bool TIniFile::ValueExists(std::string_view, std::string_view) const { return false; }
// The list is not cleared, so entries the caller already had in it remain.
void TIniFile::ReadSection(std::string_view, TStrings&) const {}
void TIniFile::ReadSections(TStrings&) const {}
void TIniFile::ReadSectionValues(std::string_view, TStrings&) const {}
void TIniFile::EraseSection(std::string_view) {}
void TIniFile::DeleteKey(std::string_view, std::string_view) {}
void TIniFile::UpdateFile() {}
void TIniFile::Reload() {}
void TIniFile::Changed() {}

}  // namespace qmx
