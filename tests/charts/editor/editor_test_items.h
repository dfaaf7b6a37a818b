// Reading and choosing the items of the editor's lists as a user would.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls/stdctrls.h"

namespace qmx::test {

inline std::vector<std::string> Texts(const TStrings& s) {
    std::vector<std::string> out;
    for (int i = 0; i < s.Count(); ++i) out.push_back(s[i]);
    return out;
}

// Picks the entry of this text as a user would (its change event runs).
inline void Choose(TComboBox& box, const std::string& text) {
    const int i = box.Items().IndexOf(text);
    ASSERT_GE(i, 0) << text;
    box.UserSelect(i);
}

}  // namespace qmx::test
