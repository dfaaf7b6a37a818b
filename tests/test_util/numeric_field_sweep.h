// The sweep over a window's numeric fields: every real spin edit it owns is
// fed letters, nothing, a huge and a huge negative number; each must refuse
// them with the field's message, and keep a value within its range. Shared
// by the test programs of every folder with windows.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/controls/real_spin_edit.h"
#include "platform/rtl/dialogs.h"

namespace qmx::test {

struct TSweptField {
    std::string Name;
    double Min = 0, Max = 0;
};

inline void CollectSpinEdits(TComponent& owner, std::vector<TRealSpinEdit*>& out) {
    for (int i = 0; i < owner.ComponentCount(); ++i) {
        TComponent* c = owner.Components(i);
        if (auto* e = dynamic_cast<TRealSpinEdit*>(c)) out.push_back(e);
        CollectSpinEdits(*c, out);
    }
}

// Sweeps the fields of owner; dialogs is the window's dialog service. The
// fields swept come back with their ranges.
inline std::vector<TSweptField> SweepNumericFields(TComponent& owner, TScriptedDialogs& dialogs) {
    struct Bad {
        const char* what;
        const char* text;
        bool limitedOnly;  // a field without limits takes any number
    } const bads[] = {
        {"letters", "abc", false},
        {"nothing", "", false},
        {"huge", "999999999999", true},
        {"huge negative", "-999999999999", true},
    };
    std::vector<TRealSpinEdit*> edits;
    CollectSpinEdits(owner, edits);
    std::vector<TSweptField> swept;
    for (TRealSpinEdit* e : edits) {
        SCOPED_TRACE(e->GetName());
        EXPECT_TRUE(e->Refuses()) << "the field takes what lies outside its range";
        if (!e->Refuses()) continue;
        const TNumericRange range = e->Range();
        swept.push_back({e->GetName(), range.Min, range.Max});
        for (const Bad& b : bads) {
            if (b.limitedOnly && !range.Limited()) continue;
            SCOPED_TRACE(b.what);
            const size_t asked = dialogs.Requests().size();
            dialogs.AnswerMessage(mrOk);
            e->SetText(b.text);
            e->DoExit();
            EXPECT_EQ(dialogs.Requests().size(), asked + 1) << "refused once, with a message";
            if (dialogs.Requests().size() != asked + 1) continue;
            EXPECT_EQ(dialogs.Requests().back().Kind, TDialogKind::MessageBox);
            EXPECT_EQ(dialogs.Requests().back().Icon, TMsgIcon::Error);
            EXPECT_EQ(dialogs.Requests().back().Text.rfind("Enter a number", 0), 0u) << dialogs.Requests().back().Text;
            const double v = e->GetValue();
            EXPECT_TRUE(range.Contains(v)) << v;
            EXPECT_EQ(CheckNumericText(e->GetText(), range, e->GetPrecision(), true).Verdict, TNumericVerdict::Accepted)
                << "the field shows " << e->GetText();
        }
    }
    for (const TSweptField& f : swept)
        std::printf("[ swept    ] %s: %g .. %g\n", f.Name.c_str(), f.Min, f.Max);
    return swept;
}

}  // namespace qmx::test
