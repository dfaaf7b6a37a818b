#include "core/inifile_ex.h"

#include "platform/components/strings.h"

namespace qmx {

namespace {

// Keeps the list in its update state until the scope ends, also on errors.
class TUpdateBracket {
public:
    explicit TUpdateBracket(TStrings& list) : list_(list) { list_.BeginUpdate(); }
    ~TUpdateBracket() { list_.EndUpdate(); }
    TUpdateBracket(const TUpdateBracket&) = delete;
    TUpdateBracket& operator=(const TUpdateBracket&) = delete;

private:
    TStrings& list_;
};

}  // namespace

void TIniFileEx::ReadSectionKeys(std::string_view section, TStrings& keys) const {
    TUpdateBracket bracket(keys);
    keys.Clear();
    TStringList names;
    ReadSection(section, names);
    for (int i = 0; i < names.Count(); ++i) keys.Add(names.Get(i));
}

}  // namespace qmx
