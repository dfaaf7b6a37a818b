// Profile (INI) files with the classic profile-file semantics:
// section and key names case-insensitive, file order kept, first duplicate
// wins, keys with blanks kept verbatim, values trimmed and one pair of
// enclosing quotes dropped, single keys updated in place. Files are read as
// UTF-8 (with or without a byte-order mark) or, when not valid UTF-8, in the
// ANSI code page; they are written as UTF-8, atomically.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/rtl/encoding.h"

namespace qmx {

class TStrings;

class TIniFile {
public:
    // The file is read when the object is made (a missing file is empty).
    explicit TIniFile(std::string fileName, std::string codePage = std::string(kDefaultAnsiCodePage));
    virtual ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const std::string& FileName() const { return fileName_; }

    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    // Decimal, $hex or 0x hex text; a missing or non-numeric value gives def.
    int64_t ReadInteger(std::string_view section, std::string_view key, int64_t def) const;
    // "0" false, any other integer true; a missing or non-numeric value gives def.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;
    double ReadFloat(std::string_view section, std::string_view key, double def) const;

    // Each write reaches the disk at once (atomic replace) unless AutoFlush is
    // off, in which case UpdateFile() writes the pending changes.
    // EWriteError/EFCreateError when the file cannot be written.
    // Line breaks in a value become blanks; a value that reading would change
    // (outer blanks, enclosing quotes) is stored inside double quotes. Names
    // that cannot be stored (empty, line breaks, a key with '=' or starting
    // with ';' or '[') raise EWriteError.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int64_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);  // "1"/"0"
    void WriteFloat(std::string_view section, std::string_view key, double value);

    // True when the section holds at least one key.
    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    // Key names of a section in file order (first spelling of duplicates once).
    void ReadSection(std::string_view section, TStrings& keys) const;
    void ReadSections(TStrings& sections) const;
    // "key=value" lines of a section.
    void ReadSectionValues(std::string_view section, TStrings& values) const;
    // Remove every section of that name / every line of the key in the section.
    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view key);

    bool AutoFlush = true;
    // On: reads take the content as read or last written here, without
    // looking at the disk for another writer's change (a reader taking many
    // keys at once); writes still look first.
    bool ReadAsLoaded = false;
    void UpdateFile();
    // Re-reads the file from disk, dropping unsaved changes.
    void Reload();

    // The bytes UpdateFile writes. SetContent takes bytes from elsewhere as
    // the file's content (decoded like a file); they count as an unsaved
    // change, so the disk is not read over them.
    std::string Content() const;
    void SetContent(std::string_view bytes);

private:
    struct Data;
    std::string fileName_;
    std::string codePage_;
    std::unique_ptr<Data> data_;
    void Changed();
    void Sync() const;
    void SyncForRead() const;
};

}  // namespace qmx
