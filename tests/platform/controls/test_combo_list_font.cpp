#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>

#include <functional>
#include <memory>

#include "platform/controls/controls.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"
#include "platform/graphics/graphics.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

// A combo's drop-down list is a window of its own, made when the list is
// wanted; it and the combo's size follow the combo's font as a bare
// QComboBox given the same font and items does.
class ComboListFont : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureGuiSession();
        form = std::make_unique<TCustomControl>(nullptr);
        form->SetBounds(0, 0, 400, 300);
    }
    TComboBox* NewCombo() {
        auto* combo = new TComboBox(form.get());
        combo->SetParent(form.get());
        combo->SetStyle(csDropDownList);
        combo->Items().SetCommaText("mm,um,inch");
        return combo;
    }
    static QComboBox* Peer(TComboBox& combo) { return qobject_cast<QComboBox*>(combo.Widget()); }
    static QAbstractItemView* List(QComboBox& peer) { return peer.findChild<QAbstractItemView*>(); }
    // What the runtime alone makes of the same items and font.
    static std::unique_ptr<QComboBox> Reference(const QComboBox& peer) {
        auto ref = std::make_unique<QComboBox>();
        for (int i = 0; i < peer.count(); ++i) ref->addItem(peer.itemText(i));
        ref->setFont(peer.font());
        return ref;
    }
    std::unique_ptr<TCustomControl> form;
};

TEST_F(ComboListFont, ListIsMadeWhenWantedWithTheFontTheComboEndedWith) {
    struct Case {
        const char* how;
        std::function<void(TComboBox&, QComboBox&)> want;
    };
    const Case cases[] = {
        {"drop-down width asked", [](TComboBox& c, QComboBox&) { c.PeerDropDownWidth(); }},
        {"drop-down width set", [](TComboBox& c, QComboBox&) { c.SetDropDownWidth(300); }},
        {"popup shown", [](TComboBox&, QComboBox& p) { p.showPopup(); p.hidePopup(); }},
        {"size asked", [](TComboBox&, QComboBox& p) { p.sizeHint(); }},
        {"made by the runtime", [](TComboBox&, QComboBox& p) {
             p.view();
             test_input::ProcessEvents();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        TComboBox* combo = NewCombo();
        QComboBox* peer = Peer(*combo);
        ASSERT_NE(peer, nullptr);
        combo->Font().SetSize(14);
        combo->Font().SetStyle(TFontStyles{fsBold});
        combo->Font().SetName("Serif");
        EXPECT_EQ(List(*peer), nullptr);  // font changes alone make no list
        c.want(*combo, *peer);
        QAbstractItemView* list = List(*peer);
        ASSERT_NE(list, nullptr);
        const auto ref = Reference(*peer);
        EXPECT_EQ(list->font(), ref->view()->font());
        EXPECT_EQ(list->parentWidget()->font(), ref->view()->parentWidget()->font());
        delete combo;
    }
}

TEST_F(ComboListFont, SizesAskedBeforeAndAfterAFontChangeAreTheRuntimesOwn) {
    // The reference goes through the same steps: asked, new font, asked.
    TComboBox* combo = NewCombo();
    QComboBox* peer = Peer(*combo);
    ASSERT_NE(peer, nullptr);
    QComboBox ref;
    for (int i = 0; i < peer->count(); ++i) ref.addItem(peer->itemText(i));
    ref.setFont(peer->font());
    const QSize before = peer->sizeHint();
    EXPECT_EQ(before, ref.sizeHint());
    EXPECT_EQ(peer->minimumSizeHint(), ref.minimumSizeHint());
    combo->Font().SetSize(22);
    ref.setFont(peer->font());
    EXPECT_EQ(peer->sizeHint(), ref.sizeHint());
    EXPECT_EQ(peer->minimumSizeHint(), ref.minimumSizeHint());
    EXPECT_GT(peer->sizeHint().height(), before.height());  // the fixture shows the change
}

}  // namespace
}  // namespace qmx
