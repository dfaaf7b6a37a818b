/*
 * Copies the records of a Paradox table into a TTable through pxlib, whose functions are resolved
 * at run time. The TParadoxLibrary constructor fills the function pointers of TApi or throws
 * EParadoxLibraryMissing, so ImportTable can call them without checking. ImportTable opens one
 * document, pairs its fields with the target's by name, then appends, fills and posts record by
 * record. A table that cannot be read as a whole throws EDatabaseError, while a single record that
 * cannot be read or posted is left out. No transaction is begun here, so a caller that wants all
 * or nothing has to bring its own.
 */
#include "config/paradox_import.h"

// The library's header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/files.h"
#include "platform/rtl/shared_library.h"

namespace qmx {

// The library's functions the import calls, by the names it exports.
struct TParadoxLibrary::TApi {
    explicit TApi(const std::string& fileName) : lib(fileName) {}
    TSharedLibrary lib;
    // decltype takes the signature from the library's header without needing the function at link
    // time. The pointers stay null until ResolveAll has run.
    decltype(&::PX_boot) boot = nullptr;
    decltype(&::PX_new3) new3 = nullptr;
    decltype(&::PX_open_file) openFile = nullptr;
    decltype(&::PX_close) close = nullptr;
    decltype(&::PX_delete) deleteDoc = nullptr;
    decltype(&::PX_set_blob_file) setBlobFile = nullptr;
    decltype(&::PX_get_recordsize) getRecordSize = nullptr;
    decltype(&::PX_get_num_fields) getNumFields = nullptr;
    decltype(&::PX_get_fields) getFields = nullptr;
    decltype(&::PX_get_num_records) getNumRecords = nullptr;
    decltype(&::PX_get_record) getRecord = nullptr;
    decltype(&::PX_get_data_alpha) getDataAlpha = nullptr;
    decltype(&::PX_get_data_blob) getDataBlob = nullptr;
    decltype(&::PX_get_data_double) getDataDouble = nullptr;
    decltype(&::PX_get_data_long) getDataLong = nullptr;
    decltype(&::PX_get_data_short) getDataShort = nullptr;

    // False (lib.Error() tells which) when a function is missing.
    bool ResolveAll() {
        // The chain stops at the first name not found. A function added to TApi needs its entry
        // here too, or its pointer stays null.
        return lib.Resolve(boot, "PX_boot") && lib.Resolve(new3, "PX_new3") && lib.Resolve(openFile, "PX_open_file") &&
               lib.Resolve(close, "PX_close") && lib.Resolve(deleteDoc, "PX_delete") &&
               lib.Resolve(setBlobFile, "PX_set_blob_file") && lib.Resolve(getRecordSize, "PX_get_recordsize") &&
               lib.Resolve(getNumFields, "PX_get_num_fields") && lib.Resolve(getFields, "PX_get_fields") &&
               lib.Resolve(getNumRecords, "PX_get_num_records") && lib.Resolve(getRecord, "PX_get_record") &&
               lib.Resolve(getDataAlpha, "PX_get_data_alpha") && lib.Resolve(getDataBlob, "PX_get_data_blob") &&
               lib.Resolve(getDataDouble, "PX_get_data_double") && lib.Resolve(getDataLong, "PX_get_data_long") &&
               lib.Resolve(getDataShort, "PX_get_data_short");
    }
};

namespace {

struct TPxErrors {
    std::string message;
};

void OnPxError(pxdoc_t*, int type, const char* msg, void* data) {
    auto* errs = static_cast<TPxErrors*>(data);
    if (type != PX_Warning && errs->message.empty()) errs->message = msg ? msg : "unknown error";
}
// The document allocates from the C heap, which is why the values it hands out can be released
// with std::free below. Changing the allocator means changing those calls as well.
void* PxAlloc(pxdoc_t*, size_t size, const char*) { return std::malloc(size); }
void* PxRealloc(pxdoc_t*, void* mem, size_t size, const char*) { return std::realloc(mem, size); }
void PxFree(pxdoc_t*, void* mem) { std::free(mem); }

// Owns an open Paradox document.
class TPxDoc {
public:
    using TApi = TParadoxLibrary::TApi;
    // The library keeps the address of errs for its callbacks, so errs must outlive this object.
    TPxDoc(const TApi& px, TPxErrors& errs) : px_(px) { doc_ = px_.new3(OnPxError, PxAlloc, PxRealloc, PxFree, &errs); }
    ~TPxDoc() {
        if (!doc_) return;
        // Closing applies only to a document that was opened, and has to come before the deletion
        // that releases it.
        if (opened_) px_.close(doc_);
        px_.deleteDoc(doc_);
    }
    // A copy would delete the same document a second time.
    TPxDoc(const TPxDoc&) = delete;
    TPxDoc& operator=(const TPxDoc&) = delete;
    pxdoc_t* Get() const { return doc_; }
    bool Open(const std::string& file) {
        opened_ = doc_ && px_.openFile(doc_, file.c_str()) == 0;
        return opened_;
    }

private:
    const TApi& px_;
    pxdoc_t* doc_ = nullptr;
    bool opened_ = false;
};

// The text pxlib handed out, freed with the document's allocator.
std::string TakeText(char* value, size_t len) {
    // Takes over the buffer: the caller must not use or free value afterwards. The length is
    // passed in because blob data need not end in a NUL.
    std::string s(value, len);
    std::free(value);
    return s;
}

constexpr const char* kNameField = "Machine_name";

std::string TrimAtNul(std::string s) {
    const auto nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    return s;
}

// A file next to `file` with the given extension, in either letter case.
std::string SiblingFile(const std::string& file, const char* extUpper, const char* extLower) {
    // For "machines.DB" this tries "machines.MB", then "machines.mb", which are different files
    // where the file system minds case. Empty when neither exists.
    for (const char* ext : {extUpper, extLower}) {
        std::string candidate = ChangeFileExt(file, ext);
        if (FileExists(candidate)) return candidate;
    }
    return {};
}

}  // namespace

TParadoxLibrary::TParadoxLibrary(const std::string& fileName) : api_(std::make_unique<TApi>(fileName)) {
    if (!api_->lib.Loaded())
        throw EParadoxLibraryMissing("The Paradox library cannot be loaded: " + api_->lib.Error());
    if (!api_->ResolveAll())
        throw EParadoxLibraryMissing("The Paradox library " + api_->lib.FileName() + " is unusable: " + api_->lib.Error());
    // Called only after both checks, since boot is null until it has been resolved.
    api_->boot();
}

// Defined here because the unique_ptr needs the complete TApi to delete it.
TParadoxLibrary::~TParadoxLibrary() = default;

// Returns the number of records posted. The duplicates counter may be null; it is set to zero
// first, so it does not add up over several calls.
int TParadoxLibrary::ImportTable(const std::string& paradoxFile, TTable& target, int* duplicates) const {
    const TApi& px = *api_;
    if (duplicates) *duplicates = 0;
    // Declared before doc so that it is destroyed after it.
    TPxErrors errs;
    TPxDoc doc(px, errs);
    if (!doc.Get()) throw EDatabaseError("Cannot read " + paradoxFile + ": out of memory");
    if (!doc.Open(paradoxFile))
        throw EDatabaseError("Cannot read " + paradoxFile + (errs.message.empty() ? "" : ": " + errs.message));
    pxdoc_t* d = doc.Get();

    // Memo texts lie in a separate file, which has to be attached before the records are read.
    // Without one the import still goes on.
    const std::string blobFile = SiblingFile(paradoxFile, ".MB", ".mb");
    if (!blobFile.empty()) px.setBlobFile(d, blobFile.c_str());

    const int codePage = d->px_head ? d->px_head->px_doscodepage : 0;
    // A header value of 852 gives "CP852"; zero or a missing header gives the default ANSI code
    // page.
    const std::string cpName = codePage > 0 ? "CP" + std::to_string(codePage) : std::string(kDefaultAnsiCodePage);
    auto toUtf8 = [&](const std::string& ansi) {
        try {
            return AnsiToUtf8(ansi, cpName);
        } catch (const std::exception&) {  // a code page the converter does not know
            return AnsiToUtf8(ansi);
        }
    };

    const int recordSize = px.getRecordSize(d);
    const int numFields = px.getNumFields(d);
    pxfield_t* fields = px.getFields(d);
    if (recordSize <= 0 || numFields <= 0 || !fields)
        throw EDatabaseError("Cannot read " + paradoxFile + ": no fields");

    // Where each field lies in the record and which target field takes it.
    struct TSlot {
        int offset;
        pxfield_t* px;
        TField* field;
    };
    std::vector<TSlot> slots;
    int offset = 0;
    for (int i = 0; i < numFields; ++i) {
        pxfield_t* f = &fields[i];
        // Keeps every later read inside the record buffer: with a record size of 30, a field of
        // length 12 at offset 20 would end at 32 and is refused.
        if (f->px_flen <= 0 || offset + f->px_flen > recordSize)
            throw EDatabaseError("Cannot read " + paradoxFile + ": damaged field list");
        // A field the target lacks still gets a slot and still moves the offset, so the fields
        // after it stay aligned.
        slots.push_back({offset, f, f->px_fname ? target.FindField(toUtf8(f->px_fname)) : nullptr});
        offset += f->px_flen;
    }

    // The names the target holds already, and each one imported.
    std::set<std::string> names;
    TField* nameField = target.FindField(kNameField);
    if (nameField) target.PeekRecords([&](int) { names.insert(nameField->AsString()); });

    std::vector<char> record(static_cast<size_t>(recordSize));
    const int count = px.getNumRecords(d);
    int imported = 0;
    for (int r = 0; r < count; ++r) {
        // Skipped before Append, so no half-made record is left in the target.
        if (!px.getRecord(d, r, record.data())) continue;
        target.Append();
        for (const TSlot& s : slots) {
            if (!s.field) continue;
            char* data = record.data() + s.offset;
            const int len = s.px->px_flen;
            switch (s.px->px_ftype) {
                case pxfAlpha: {
                    char* value = nullptr;
                    // Only a positive result sets the field, here and in the cases below, so an
                    // empty number is not turned into 0.
                    if (px.getDataAlpha(d, data, len, &value) > 0 && value)
                        s.field->SetAsString(toUtf8(TrimAtNul(TakeText(value, std::strlen(value)))));
                    break;
                }
                case pxfMemoBLOb:
                case pxfFmtMemoBLOb: {
                    char* value = nullptr;
                    int mod = 0, size = 0;
                    // Uses the size reported by the library instead of strlen; a buffer handed out
                    // but not used is freed in the else branch.
                    if (px.getDataBlob(d, data, len, &mod, &size, &value) > 0 && value && size > 0)
                        s.field->SetAsString(toUtf8(TrimAtNul(TakeText(value, static_cast<size_t>(size)))));
                    else if (value) std::free(value);
                    break;
                }
                case pxfNumber:
                case pxfCurrency: {
                    double v = 0;
                    if (px.getDataDouble(d, data, len, &v) > 0) s.field->SetAsFloat(v);
                    break;
                }
                case pxfLong:
                case pxfAutoInc: {
                    long v = 0;
                    if (px.getDataLong(d, data, len, &v) > 0) s.field->SetAsInteger(v);
                    break;
                }
                case pxfShort: {
                    short v = 0;
                    if (px.getDataShort(d, data, len, &v) > 0) s.field->SetAsInteger(v);
                    break;
                }
                default: break;  // the machine tables hold none of the other kinds
            }
        }
        if (nameField && !nameField->IsNull()) {
            // Checked before Post so that duplicates are counted apart from refused records. Names
            // A, B, A in an empty target give two imported and one duplicate; the comparison is
            // exact, so case matters.
            if (!names.insert(nameField->AsString()).second) {
                target.Cancel();
                if (duplicates) ++*duplicates;
                continue;
            }
        }
        try {
            target.Post();
        } catch (const EDatabaseError&) {  // a record without a machine name cannot be looked up
            // Drops the refused record so that the next Append starts afresh; it counts neither as
            // imported nor as a duplicate.
            target.Cancel();
            continue;
        }
        ++imported;
    }
    return imported;
}

}  // namespace qmx
