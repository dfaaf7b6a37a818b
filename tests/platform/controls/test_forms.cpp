// Forms and the application: modal runs and their results, closing with its
// query and actions, self-freeing forms, key preview, resizing by the
// operator, private messages, timers on virtual time, dialogs on demand and
// exceptions from handlers.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/controls/controls.h"
#include "platform/controls/forms.h"
#include "test_util/gui_test_env.h"
#include "platform/controls/menus.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"
#include "platform/controls/test_window_input.h"
#include "platform/controls/window_modality.h"

#include <QWidget>

namespace qmx {
namespace {

class FormsTest : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureGuiSession(); }
};

// Ends a modal run that a broken test would leave waiting.
class TWatchdog {
public:
    TWatchdog(TCustomForm& form, int ms) : timer_(nullptr) {
        timer_.SetInterval(ms);
        timer_.OnTimer = [&form](TObject&) {
            ADD_FAILURE() << "modal run did not end";
            form.SetModalResult(mrAbort);
        };
    }

private:
    TTimer timer_;
};

// Hears when a component goes.
class TFreeWatch : public TComponent {
public:
    TFreeWatch() : TComponent(nullptr) {}
    void Watch(TComponent* c) { c->FreeNotification(this); }
    std::vector<TComponent*> Freed;

protected:
    void Notification(TComponent* component, TOperation operation) override {
        TComponent::Notification(component, operation);
        if (operation == opRemove) Freed.push_back(component);
    }
};

TEST_F(FormsTest, ShowModalReturnsTheResultSetWhileItRuns) {
    TApplication app;
    auto* form = new TForm(&app);
    TWatchdog dog(*form, 5000);
    std::vector<std::string> seen;
    form->OnShow = [&](TObject&) { seen.push_back("show"); };
    form->OnHide = [&](TObject&) { seen.push_back("hide"); };

    // From posted work.
    app.Dispatcher().Post([&] {
        EXPECT_TRUE(form->Modal());
        EXPECT_TRUE(form->Showing());
        form->SetModalResult(mrYes);
    });
    EXPECT_EQ(form->ShowModal(), mrYes);
    EXPECT_FALSE(form->GetVisible());
    EXPECT_FALSE(form->Modal());

    // From a timer tick.
    auto* timer = new TTimer(form);
    timer->SetInterval(20);
    timer->OnTimer = [&](TObject&) {
        timer->SetEnabled(false);
        form->SetModalResult(mrRetry);
    };
    EXPECT_EQ(form->ShowModal(), mrRetry);

    // A button with a modal result closes its window through the target.
    auto* button = new TCustomControl(form);
    button->SetParent(form);
    app.Dispatcher().Post([&] { ModalResultTargetOf(*button)->SetModalResult(mrOk); });
    EXPECT_EQ(form->ShowModal(), mrOk);

    // Closing it (close box) gives Cancel.
    app.Dispatcher().Post([&] { form->Close(); });
    EXPECT_EQ(form->ShowModal(), mrCancel);

    EXPECT_EQ(seen, (std::vector<std::string>{"show", "hide", "show", "hide", "show", "hide", "show", "hide"}));
    // A visible form cannot start a modal run.
    form->Show();
    EXPECT_THROW(form->ShowModal(), EInvalidOperation);
}

TEST_F(FormsTest, CloseQueryRefusingKeepsTheFormOpen) {
    TApplication app;
    auto* form = new TForm(&app);
    TWatchdog dog(*form, 5000);
    bool allow = false;
    int queries = 0;
    std::vector<TCloseAction> closes;
    form->OnCloseQuery = [&](TObject&, bool& canClose) {
        ++queries;
        canClose = allow;
    };
    form->OnClose = [&](TObject&, TCloseAction& action) { closes.push_back(action); };

    // Modal: the refused result is taken back and the run goes on.
    app.Dispatcher().Post([&] { form->SetModalResult(mrOk); });
    app.Dispatcher().Post([&] {
        EXPECT_TRUE(form->Modal());
        EXPECT_EQ(form->GetModalResult(), mrNone);
        allow = true;
        form->SetModalResult(mrIgnore);
    });
    EXPECT_EQ(form->ShowModal(), mrIgnore);
    EXPECT_EQ(queries, 2);
    EXPECT_EQ(closes, (std::vector<TCloseAction>{caHide}));

    // Not modal: refused, the window stays; allowed, it hides.
    allow = false;
    form->Show();
    form->Close();
    EXPECT_TRUE(form->GetVisible());
    EXPECT_TRUE(form->PeerVisible());
    allow = true;
    form->Close();
    EXPECT_FALSE(form->GetVisible());
    EXPECT_FALSE(form->PeerVisible());

    // caNone from OnClose also keeps it.
    form->OnClose = [](TObject&, TCloseAction& action) { action = caNone; };
    form->Show();
    form->Close();
    EXPECT_TRUE(form->GetVisible());
}

TEST_F(FormsTest, CloseActionFreeFreesTheFormAfterItsOwnEvent) {
    TApplication app;
    TFreeWatch watch;
    auto* form = new TForm(&app);
    watch.Watch(form);
    form->OnClose = [](TObject&, TCloseAction& action) { action = caFree; };
    auto* button = new TCustomControl(form);
    button->SetParent(form);
    bool handlerEnded = false;
    button->OnClick = [&](TObject&) {
        form->Close();
        // Still whole inside the handler.
        EXPECT_TRUE(form->Releasing());
        EXPECT_EQ(button->GetParent(), form);
        handlerEnded = true;
    };
    form->Show();
    button->Click();
    EXPECT_TRUE(handlerEnded);
    EXPECT_TRUE(watch.Freed.empty());
    EXPECT_EQ(app.Screen().FormCount(), 1);
    app.ProcessMessages();
    EXPECT_EQ(watch.Freed, (std::vector<TComponent*>{form}));
    EXPECT_EQ(app.Screen().FormCount(), 0);
    EXPECT_EQ(app.ComponentCount(), 0);

    // A modal one: its fields can still be read right after the run.
    auto* dialog = new TForm(&app);
    TWatchdog dog(*dialog, 5000);
    dialog->Tag = 42;
    watch.Watch(dialog);
    dialog->OnClose = [](TObject&, TCloseAction& action) { action = caFree; };
    app.Dispatcher().Post([&] { dialog->SetModalResult(mrOk); });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(dialog->Tag, 42);
    EXPECT_EQ(watch.Freed.size(), 1u);
    app.ProcessMessages();
    EXPECT_EQ(watch.Freed.size(), 2u);
}

TEST_F(FormsTest, KeyPreviewLetsTheFormSeeKeysFirst) {
    TApplication app;
    auto* form = new TForm(&app);
    auto* edit = new TCustomControl(form);
    edit->SetParent(form);
    std::vector<std::string> order;
    form->KeyPreview = true;
    form->OnKeyDown = [&](TObject& sender, uint16_t& key, TShiftState) {
        EXPECT_EQ(&sender, form);
        order.push_back("form " + std::to_string(key));
        if (key == vk::F5) key = 0;  // the simulator key, taken by the form
    };
    form->OnKeyPress = [&](TObject&, char& c) {
        order.push_back(std::string("form '") + c + "'");
        if (c == 'x') c = 0;
    };
    edit->OnKeyDown = [&](TObject&, uint16_t& key, TShiftState) { order.push_back("edit " + std::to_string(key)); };
    edit->OnKeyPress = [&](TObject&, char& c) { order.push_back(std::string("edit '") + c + "'"); };

    struct TCase {
        bool preview;
        uint16_t key;
        std::vector<std::string> expected;
    };
    const TCase cases[] = {
        {true, vk::F5, {"form 116"}},
        {true, 'A', {"form 65", "edit 65"}},
        {false, vk::F5, {"edit 116"}},
    };
    for (const TCase& c : cases) {
        order.clear();
        form->KeyPreview = c.preview;
        uint16_t key = c.key;
        edit->DoKeyDown(key, {});
        EXPECT_EQ(order, c.expected) << "key " << c.key << " preview " << c.preview;
        EXPECT_EQ(key == 0, c.preview && c.key == vk::F5);
    }

    form->KeyPreview = true;
    order.clear();
    char x = 'x';
    edit->DoKeyPress(x);
    char y = 'y';
    edit->DoKeyPress(y);
    EXPECT_EQ(order, (std::vector<std::string>{"form 'x'", "form 'y'", "edit 'y'"}));
    EXPECT_EQ(x, 0);

    // The form's own key, once.
    order.clear();
    uint16_t f5 = vk::F5;
    form->DoKeyDown(f5, {});
    EXPECT_EQ(order, (std::vector<std::string>{"form 116"}));
}

// Enter and Esc as the operator presses them in a dialog: Enter the focused
// control leaves presses the focused button, or else the default button;
// Esc the cancel button; a memo keeps Enter for its lines; shift keys,
// hidden or disabled buttons answer nothing.
TEST_F(FormsTest, EnterPressesTheDefaultButtonAndEscTheCancelButton) {
    TApplication app;
    auto* form = new TForm(&app);
    TWatchdog dog(*form, 10000);
    auto* edit = MakeControl<TEdit>(form, form, "Edit", 8, 8, 100, 24);
    auto* memo = MakeControl<TMemo>(form, form, "Memo", 8, 40, 100, 60);
    auto* check = MakeControl<TCheckBox>(form, form, "Check", 8, 110, 100, 24);
    auto* ok = MakeControl<TButton>(form, form, "OkButton", 8, 140, 75, 25);
    auto* cancel = MakeControl<TButton>(form, form, "CancelButton", 90, 140, 75, 25);
    auto* other = MakeControl<TButton>(form, form, "OtherButton", 170, 140, 75, 25);
    ok->SetDefault(true);
    ok->ModalResult = mrOk;
    cancel->Cancel = true;
    cancel->ModalResult = mrCancel;
    other->ModalResult = mrRetry;
    std::vector<std::string> clicks;
    for (TButton* b : {ok, cancel, other}) b->OnClick = [&clicks, b](TObject&) { clicks.push_back(b->GetName()); };

    struct TCase {
        const char* what;
        TWinControl* focus;
        uint16_t key;
        TShiftState shift;
        std::function<void()> before;
        TModalResult result;  // mrNone: the dialog stays open
    };
    const TCase cases[] = {
        {"Enter in an edit", edit, vk::Return, {}, {}, mrOk},
        {"Esc in an edit", edit, vk::Escape, {}, {}, mrCancel},
        {"Enter on a check box", check, vk::Return, {}, {}, mrOk},
        {"Enter on another button presses that one", other, vk::Return, {}, {}, mrRetry},
        {"Esc in a memo", memo, vk::Escape, {}, {}, mrCancel},
        {"Enter in a memo makes a line", memo, vk::Return, {}, {}, mrNone},
        {"Enter in a memo without WantReturns", memo, vk::Return, {}, [&] { memo->WantReturns = false; }, mrOk},
        {"Shift+Enter", edit, vk::Return, TShiftState{ssShift}, {}, mrNone},
        {"Ctrl+Esc", edit, vk::Escape, TShiftState{ssCtrl}, {}, mrNone},
        {"Enter with the default button disabled", edit, vk::Return, {}, [&] { ok->SetEnabled(false); }, mrNone},
        {"Esc with the cancel button hidden", edit, vk::Escape, {}, [&] { cancel->SetVisible(false); }, mrNone},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        memo->WantReturns = true;
        ok->SetEnabled(true);
        cancel->SetVisible(true);
        memo->UserType("a");
        if (c.before) c.before();
        clicks.clear();
        TModalResult left = mrNone;
        app.Dispatcher().Post([&] {
            test_input::SendKey(*c.focus, c.key, c.shift);
            left = form->GetModalResult();
            if (left == mrNone) form->SetModalResult(mrAbort);
        });
        const TModalResult r = form->ShowModal();
        EXPECT_EQ(left, c.result);
        EXPECT_EQ(r, c.result == mrNone ? mrAbort : c.result);
        EXPECT_EQ(clicks.size(), c.result == mrNone ? 0u : 1u);
    }
    // The memo kept the Enter that made its line.
    memo->UserType("a");
    app.Dispatcher().Post([&] {
        test_input::SendKey(*memo, vk::Return, {}, '\r');
        form->SetModalResult(mrAbort);
    });
    form->ShowModal();
    EXPECT_EQ(memo->Lines().Count(), 2);
    // Enter does not type into the edit it leaves.
    edit->UserType("150");
    app.Dispatcher().Post([&] { test_input::SendKey(*edit, vk::Return, {}, '\r'); });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(edit->GetText(), "150");

    // A key a button took reaches no key handler, not even the form's
    // preview; without a button for it the handlers get it as before.
    std::vector<std::string> seen;
    form->KeyPreview = true;
    form->OnKeyDown = [&](TObject&, uint16_t& key, TShiftState) { seen.push_back("form " + std::to_string(key)); };
    edit->OnKeyDown = [&](TObject&, uint16_t& key, TShiftState) { seen.push_back("edit " + std::to_string(key)); };
    app.Dispatcher().Post([&] { test_input::SendKey(*edit, vk::Return); });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_TRUE(seen.empty());
    ok->SetDefault(false);
    app.Dispatcher().Post([&] {
        test_input::SendKey(*edit, vk::Return);
        form->SetModalResult(mrAbort);
    });
    form->ShowModal();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], "form 13");
    EXPECT_EQ(seen[1], "edit 13");
}

TEST_F(FormsTest, MainMenuTakesTheTopAndItsShortcutsFollowKeyPreview) {
    TApplication app;
    auto* form = new TForm(&app);
    form->SetBounds(0, 0, 400, 300);
    auto* page = new TCustomControl(form);
    page->SetParent(form);
    page->SetAlign(alClient);
    auto* menu = new TMainMenu(form);
    auto* file = new TMenuItem(form);
    file->SetCaption("&Plik");
    menu->Items().Add(file);
    auto* save = new TMenuItem(form);
    save->SetCaption("&Zapisz");
    save->SetShortCut(ShortCut('S', TShiftState{ssCtrl}));
    file->Add(save);
    auto* sim = new TMenuItem(form);
    sim->SetCaption("Symulator");
    sim->SetShortCut(ShortCut(vk::F5, {}));
    file->Add(sim);
    std::vector<std::string> order;
    save->OnClick = [&](TObject&) { order.push_back("save"); };
    sim->OnClick = [&](TObject&) { order.push_back("sim"); };
    form->KeyPreview = true;
    form->OnKeyDown = [&](TObject&, uint16_t& key, TShiftState) {
        order.push_back("form " + std::to_string(key));
        if (key == vk::F5) key = 0;
    };
    page->OnKeyDown = [&](TObject&, uint16_t& key, TShiftState) { order.push_back("page " + std::to_string(key)); };

    SetObjectProp(*form, "Menu", menu);
    EXPECT_EQ(form->GetMenu(), menu);
    const int bar = form->GetHeight() - form->ClientHeight();
    EXPECT_GT(bar, 0);
    EXPECT_EQ(page->BoundsRect(), (TRect{0, 0, 400, 300 - bar}));

    const std::vector<std::pair<uint16_t, TShiftState>> keys = {{'S', TShiftState{ssCtrl}}, {vk::F5, {}}, {'S', {}}};
    for (auto [key, shift] : keys) page->DoKeyDown(key, shift);
    EXPECT_EQ(order, (std::vector<std::string>{"form 83", "save", "form 116", "form 83", "page 83"}));

    // A menu freed first leaves the whole height to the client area.
    delete menu;
    EXPECT_EQ(form->GetMenu(), nullptr);
    EXPECT_EQ(form->ClientHeight(), 300);
    EXPECT_EQ(page->BoundsRect(), (TRect{0, 0, 400, 300}));

    // A form freed with the menu it owns (and its bar) in place.
    auto* other = new TForm(&app);
    other->SetMenu(new TMainMenu(other));
    other->Show();
}

TEST_F(FormsTest, OperatorResizeRealignsTheControls) {
    TApplication app;
    auto* form = new TForm(&app);
    form->SetBounds(10, 20, 400, 300);
    auto* bar = new TCustomControl(form);
    bar->SetParent(form);
    bar->SetHeight(30);
    bar->SetAlign(alBottom);
    auto* page = new TCustomControl(form);
    page->SetParent(form);
    page->SetAlign(alClient);
    auto* corner = new TCustomControl(form);
    corner->SetParent(form);
    corner->SetBounds(350, 10, 40, 20);
    corner->SetAnchors(akTop | akRight);
    int resizes = 0;
    form->OnResize = [&](TObject&) { ++resizes; };
    form->Show();

    form->OperatorResize(600, 450);
    EXPECT_EQ(form->GetWidth(), 600);
    EXPECT_EQ(form->GetHeight(), 450);
    EXPECT_EQ(form->ClientHeight(), 450);
    EXPECT_EQ(bar->BoundsRect(), (TRect{0, 420, 600, 450}));
    EXPECT_EQ(page->BoundsRect(), (TRect{0, 0, 600, 420}));
    EXPECT_EQ(page->PeerBoundsRect(), (TRect{0, 0, 600, 420}));
    EXPECT_EQ(corner->BoundsRect(), (TRect{550, 10, 590, 30}));
    EXPECT_EQ(resizes, 1);
    app.ProcessMessages();  // the window's own resize report changes nothing more
    EXPECT_EQ(resizes, 1);

    // From code, with the client size.
    form->SetClientWidth(300);
    form->SetClientHeight(200);
    EXPECT_EQ(page->BoundsRect(), (TRect{0, 0, 300, 170}));
    const TRect peer = form->PeerBoundsRect();
    EXPECT_EQ(peer.Width(), 300);
    EXPECT_EQ(peer.Height(), 200);
}

TEST_F(FormsTest, PostedMessagesReachTheFormsHandler) {
    TApplication app;
    auto* main = app.CreateForm<TForm>();
    auto* other = app.CreateForm<TForm>();
    EXPECT_EQ(app.MainForm(), main);
    std::vector<std::string> got;
    auto record = [&](const char* who) {
        return [&got, who](TObject&, TMessage& m) {
            got.push_back(std::string(who) + " " + std::to_string(m.Msg) + " " + std::to_string(m.WParam) + " " +
                          std::to_string(m.LParam));
        };
    };
    main->OnMessage = record("main");
    other->OnMessage = record("other");

    app.PostMessage(*other, 2000, 7, -9);
    std::thread worker([&] { app.PostMessage(*main, 2012, 1, 2); });
    worker.join();
    // A message no local wait takes goes to the main window.
    app.Dispatcher().PostMessage(2010);
    EXPECT_TRUE(got.empty());  // only on the window thread's turn
    app.ProcessMessages();
    EXPECT_EQ(got, (std::vector<std::string>{"other 2000 7 -9", "main 2012 1 2", "main 2010 0 0"}));

    // A form gone before its message arrives does not get it.
    got.clear();
    app.PostMessage(*other, 2001);
    delete other;
    app.ProcessMessages();
    EXPECT_TRUE(got.empty());
}

TEST_F(FormsTest, TimersFireInOrderOnVirtualTime) {
    TManualTimerSource clock;
    TApplication app(nullptr, &clock);
    auto* form = new TForm(&app);
    std::vector<std::string> ticks;
    auto* fast = new TTimer(form);
    fast->SetInterval(100);
    fast->OnTimer = [&](TObject&) { ticks.push_back("fast@" + std::to_string(clock.Now())); };
    auto* slow = new TTimer(form);
    slow->SetInterval(250);
    slow->OnTimer = [&](TObject&) { ticks.push_back("slow@" + std::to_string(clock.Now())); };
    // A one-shot: disables itself at its first tick.
    auto* once = new TTimer(form);
    once->SetEnabled(false);
    once->SetInterval(500);
    once->OnTimer = [&](TObject&) {
        once->SetEnabled(false);
        ticks.push_back("once@" + std::to_string(clock.Now()));
    };

    clock.Advance(99);
    EXPECT_TRUE(ticks.empty());
    once->SetEnabled(true);  // due at 599
    clock.Advance(401);
    EXPECT_EQ(
        ticks,
        (std::vector<std::string>{"fast@100", "fast@200", "slow@250", "fast@300", "fast@400", "fast@500", "slow@500"}));
    ticks.clear();
    fast->SetEnabled(false);
    slow->SetInterval(50);  // restarts at 500
    clock.Advance(120);
    EXPECT_EQ(ticks, (std::vector<std::string>{"slow@550", "once@599", "slow@600"}));
    EXPECT_FALSE(once->Running());

    // Freed with the form: nothing runs any more.
    delete form;
    EXPECT_EQ(clock.ActiveCount(), 0u);
    clock.Advance(1000);
}

TEST_F(FormsTest, DialogOnDemandIsCreatedWhenNotOpen) {
    TApplication app;
    int made = 0, created = 0;
    bool freeOnClose = false;
    TFormSlot<TForm> slot([&] {
        ++made;
        auto* f = new TForm(&app);
        f->OnCreate = [&](TObject&) { ++created; };
        f->OnClose = [&](TObject&, TCloseAction& a) {
            if (freeOnClose) a = caFree;
        };
        return f;
    });
    EXPECT_FALSE(slot.Exists());
    TModalResult result = mrNone;
    auto answer = [&](TModalResult r) { app.Dispatcher().Post([&slot, r] { slot.Form()->SetModalResult(r); }); };

    // Hidden on close: the same dialog is reused.
    answer(mrOk);
    EXPECT_TRUE(slot.ShowModal({}, &result));
    EXPECT_EQ(result, mrOk);
    TForm* first = slot.Form();
    answer(mrAbort);
    int prepared = 0;
    EXPECT_TRUE(slot.ShowModal(
        [&](TForm& f) {
            ++prepared;
            EXPECT_EQ(&f, first);
        },
        &result));
    EXPECT_EQ(result, mrAbort);
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(created, 1);

    // Freeing itself on close: the next use builds a new one.
    freeOnClose = true;
    answer(mrOk);
    EXPECT_TRUE(slot.ShowModal());
    app.ProcessMessages();
    EXPECT_FALSE(slot.Exists());
    answer(mrOk);
    EXPECT_TRUE(slot.ShowModal());
    EXPECT_EQ(made, 2);
    EXPECT_EQ(created, 2);
    app.ProcessMessages();

    // A failure while preparing frees it and reports false.
    freeOnClose = false;
    EXPECT_FALSE(slot.ShowModal([](TForm&) { throw std::runtime_error("broken"); }, &result));
    EXPECT_FALSE(slot.Exists());
    EXPECT_EQ(result, mrNone);
    EXPECT_EQ(app.Screen().FormCount(), 0);

    // At shutdown the slot frees what it holds.
    slot.Open();
    EXPECT_EQ(app.Screen().FormCount(), 1);
    slot.Free();
    EXPECT_EQ(app.Screen().FormCount(), 0);
}

TEST_F(FormsTest, ClosingTheMainFormEndsTheApplicationsLoop) {
    TApplication app;
    auto* main = app.CreateForm<TForm>();
    auto* dialog = app.CreateForm<TForm>();
    TWatchdog dog(*dialog, 5000);
    bool dialogEnded = false;
    app.Dispatcher().Post([&] {
        EXPECT_TRUE(main->Showing());
        // A modal run inside the main loop ends when the program ends.
        app.Dispatcher().Post([&] { main->Close(); });
        EXPECT_EQ(dialog->ShowModal(), mrCancel);
        dialogEnded = true;
    });
    app.Run();
    EXPECT_TRUE(dialogEnded);
    EXPECT_TRUE(app.Terminated());
}

TEST_F(FormsTest, ExceptionsFromHandlersGoToTheApplication) {
    TScriptedDialogs dialogs;
    dialogs.AnswerMessage(mrOk);
    TManualTimerSource clock;
    TApplication app(&dialogs, &clock);
    app.Title = "QMX50-3D";
    auto* form = app.CreateForm<TForm>();
    form->OnMessage = [](TObject&, TMessage&) { throw std::runtime_error("message failed"); };
    app.PostMessage(*form, 2000);
    app.ProcessMessages();
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].Text, "message failed");
    EXPECT_EQ(dialogs.Requests()[0].Caption, "QMX50-3D");
    EXPECT_EQ(dialogs.Requests()[0].Icon, TMsgIcon::Error);

    // With OnException set, it decides; timers keep running after a failure.
    std::vector<std::string> handled;
    app.OnException = [&](TObject&, std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            handled.push_back(x.what());
        }
    };
    auto* timer = new TTimer(form);
    timer->SetInterval(100);
    int ticks = 0;
    timer->OnTimer = [&](TObject&) {
        ++ticks;
        throw std::runtime_error("tick " + std::to_string(ticks));
    };
    clock.Advance(200);
    EXPECT_EQ(handled, (std::vector<std::string>{"tick 1", "tick 2"}));
    EXPECT_EQ(dialogs.Requests().size(), 1u);
}

// Whatever owns the window, an exception from one of its events reaches the
// operator in the program's error box: a window made without an owner (the
// chart editor's dialog) goes to the application of the program's windows.
TEST_F(FormsTest, ExceptionsFromEventsOfEveryWindowReachTheErrorBox) {
    enum class TOwner { Application, OwnedForm, NoOwner, OwnedByOwnerless };
    enum class TEventKind { ButtonClick, CloseQuery };
    struct TCase {
        const char* Name;
        TOwner Owner;
        TEventKind Event;
    };
    const TCase cases[] = {
        {"form of the application, button", TOwner::Application, TEventKind::ButtonClick},
        {"form owned by the main form, button", TOwner::OwnedForm, TEventKind::ButtonClick},
        {"form without owner, button", TOwner::NoOwner, TEventKind::ButtonClick},
        {"form without owner, its window closed", TOwner::NoOwner, TEventKind::CloseQuery},
        {"form owned by a form without owner, button", TOwner::OwnedByOwnerless, TEventKind::ButtonClick},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScriptedDialogs dialogs;
        dialogs.AnswerMessage(mrOk);
        TApplication app(&dialogs);
        app.Title = "QMX50-3D";
        auto* main = app.CreateForm<TForm>();
        std::unique_ptr<TForm> ownerless;
        TForm* form = nullptr;
        switch (c.Owner) {
            case TOwner::Application: form = app.CreateForm<TForm>(); break;
            case TOwner::OwnedForm: form = new TForm(main); break;
            case TOwner::NoOwner:
                ownerless = std::make_unique<TForm>(nullptr);
                form = ownerless.get();
                break;
            case TOwner::OwnedByOwnerless:
                ownerless = std::make_unique<TForm>(nullptr);
                form = new TForm(ownerless.get());
                break;
        }
        form->Show();
        if (c.Event == TEventKind::ButtonClick) {
            auto* button = new TButton(form);
            button->SetParent(form);
            button->SetBounds(8, 8, 80, 24);
            button->OnClick = [](TObject&) { throw std::runtime_error("Cannot create file \"/missing/a.bmp\"."); };
            test_input::SendMouseDown(*button, mbLeft, {}, 10, 10);
            test_input::SendMouseUp(*button, mbLeft, {}, 10, 10);
        } else {
            form->OnCloseQuery = [](TObject&, bool&) {
                throw std::runtime_error("Cannot create file \"/missing/a.bmp\".");
            };
            // The window's own close box, as the operator clicks it.
            form->Widget()->close();
        }
        test_input::ProcessEvents();
        ASSERT_EQ(dialogs.Requests().size(), 1u);
        EXPECT_EQ(dialogs.Requests()[0].Kind, TDialogKind::MessageBox);
        EXPECT_EQ(dialogs.Requests()[0].Text, "Cannot create file \"/missing/a.bmp\".");
        EXPECT_EQ(dialogs.Requests()[0].Caption, "QMX50-3D");
        EXPECT_EQ(dialogs.Requests()[0].Icon, TMsgIcon::Error);
        EXPECT_TRUE(dialogs.Failures().empty());
        if (ownerless) ownerless.reset();
    }
}

TEST_F(FormsTest, ModalQuestionAskedByAHandlerIsAnsweredByTheScript) {
    TScriptedDialogs dialogs;
    dialogs.AnswerMessage(mrNo).AnswerMessage(mrYes);
    TApplication app(&dialogs);
    auto* form = app.CreateForm<TForm>();
    TWatchdog dog(*form, 5000);
    // The close query asks whether to close; No keeps the dialog.
    form->OnCloseQuery = [&](TObject&, bool& canClose) {
        canClose = app.Dialogs()->MessageBox("Close?", "Question", TMsgButtons::YesNo, TMsgIcon::Question) == mrYes;
    };
    app.Dispatcher().Post([&] { form->Close(); });
    app.Dispatcher().Post([&] { form->Close(); });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_EQ(dialogs.PendingAnswers(), 0u);
    EXPECT_TRUE(dialogs.Failures().empty());
}

TEST_F(FormsTest, ScreenListsFormsAndKeepsTheCursor) {
    TApplication app;
    auto* a = app.CreateForm<TForm>();
    auto* b = new TForm(a);  // owned by another form: still the application's
    EXPECT_EQ(app.Screen().FormCount(), 2);
    EXPECT_EQ(app.Screen().Forms(1), b);
    EXPECT_TRUE(app.Screen().FormExists(b));
    EXPECT_EQ(b->Application(), &app);
    b->DoActivate();
    EXPECT_EQ(app.Screen().ActiveForm(), b);
    delete b;
    EXPECT_FALSE(app.Screen().FormExists(b));
    EXPECT_EQ(app.Screen().ActiveForm(), nullptr);

    const TCursor saved = app.Screen().GetCursor();
    app.Screen().SetCursor(crHourGlass);
    EXPECT_EQ(app.Screen().GetCursor(), crHourGlass);
    app.Screen().SetCursor(saved);
    EXPECT_EQ(app.Screen().GetCursor(), crDefault);
    EXPECT_EQ(app.Screen().PixelsPerInch(), 96);
    EXPECT_GT(app.Screen().Width(), 0);
    EXPECT_LE(app.Screen().WorkAreaHeight(), app.Screen().Height());
    EXPECT_NE(app.ExeName().find("qmx_platform_controls_tests"), std::string::npos);

    // Published for the language table and the component stream.
    EXPECT_TRUE(IsPublishedProp(*a, "Caption"));
    EXPECT_TRUE(IsPublishedProp(*a, "KeyPreview"));
    SetEnumProp(*a, "Position", "poScreenCenter");
    EXPECT_EQ(a->GetPosition(), poScreenCenter);
    a->SetCaption("Hasło");
    EXPECT_EQ(GetStrProp(*a, "Caption"), "Hasło");
}

TEST_F(FormsTest, ScreenListsTheApplicationsDataModulesWhileTheyExist) {
    auto app = std::make_unique<TApplication>();
    auto* first = new TDataModule(app.get());
    auto* form = app->CreateForm<TForm>();
    auto* second = new TDataModule(form);  // through its owners: still the application's
    TDataModule loose(nullptr);  // no application: on no screen
    auto* table = new TComponent(second);  // freed with its module
    table->SetName("Table1");
    ASSERT_EQ(app->Screen().DataModuleCount(), 2);
    EXPECT_EQ(app->Screen().DataModules(0), first);
    EXPECT_EQ(app->Screen().DataModules(1), second);
    EXPECT_EQ(second->Application(), app.get());
    EXPECT_EQ(loose.Application(), nullptr);
    EXPECT_THROW(app->Screen().DataModules(2), EListError);
    delete first;
    ASSERT_EQ(app->Screen().DataModuleCount(), 1);
    EXPECT_EQ(app->Screen().DataModules(0), second);
    delete form;  // takes its module along
    EXPECT_EQ(app->Screen().DataModuleCount(), 0);

    // A module outliving its application forgets it.
    auto* kept = new TDataModule(app.get());
    app->RemoveComponent(kept);
    app.reset();
    EXPECT_EQ(kept->Application(), nullptr);
    delete kept;
}

TEST_F(FormsTest, ScreenCentredFormIsPlacedWhenFirstShown) {
    TApplication app;
    auto* form = new TForm(&app);
    form->SetPosition(poScreenCenter);
    form->SetClientWidth(528);
    form->SetClientHeight(198);
    form->Show();
    EXPECT_EQ(form->GetLeft(), (app.Screen().Width() - 528) / 2);
    EXPECT_EQ(form->GetTop(), (app.Screen().Height() - 198) / 2);
}

}  // namespace
}  // namespace qmx

namespace qmx {
namespace {

// A main menu whose items are all hidden takes no room; once one shows, the
// client area moves down below the bar (and back when it hides again).
TEST_F(FormsTest, ClientAreaFollowsTheMenuBarAsItsItemsShowAndHide) {
    TApplication app;
    auto* form = new TForm(&app);
    form->SetBounds(0, 0, 400, 300);
    auto* page = new TCustomControl(form);
    page->SetParent(form);
    page->SetAlign(alClient);
    auto* menu = new TMainMenu(form);
    auto* file = new TMenuItem(form);
    file->SetCaption("&Plik");
    file->SetVisible(false);
    menu->Items().Add(file);
    form->SetMenu(menu);
    form->Show();
    app.ProcessMessages();
    const int withoutBar = page->GetHeight();
    file->SetVisible(true);
    app.ProcessMessages();
    EXPECT_EQ(page->GetHeight(), form->ClientHeight());
    EXPECT_LT(page->GetHeight(), withoutBar);
    file->SetVisible(false);
    app.ProcessMessages();
    EXPECT_EQ(page->GetHeight(), withoutBar);
}

}  // namespace
}  // namespace qmx

namespace qmx {
namespace {

// A window shown while a dialog runs modally (a preview, a picture) takes the
// operator's clicks and keys as the window system delivers them, is closed
// by him, and gives the dialog back; one still shown when the dialog ends
// blocks nothing after it.
TEST_F(FormsTest, AWindowShownFromADialogTakesInputAndGivesTheDialogBack) {
    TApplication app;
    auto* main = app.CreateForm<TForm>();
    int mainClicks = 0, dialogClicks = 0, windowClicks = 0;
    auto* mainButton = MakeControl<TButton>(main, main, "MainButton", 8, 8, 80, 24);
    mainButton->OnClick = [&](TObject&) { ++mainClicks; };
    main->Show();
    auto* dialog = new TForm(&app);
    auto* dialogButton = MakeControl<TButton>(dialog, dialog, "DialogButton", 8, 8, 80, 24);
    dialogButton->OnClick = [&](TObject&) { ++dialogClicks; };
    auto* window = new TForm(&app);
    window->SetBounds(400, 300, 200, 120);
    auto* windowButton = MakeControl<TButton>(window, window, "WindowButton", 8, 8, 80, 24);
    windowButton->OnClick = [&](TObject&) { ++windowClicks; };
    auto* edit = MakeControl<TEdit>(window, window, "Edit", 8, 40, 100, 24);
    TWatchdog dog(*dialog, 5000);
    const auto click = [](TControl& c) { test_input::SendWindowClick(c, 10, 10); };
    app.Dispatcher().Post([&] {
        window->Show();
        click(*windowButton);
        EXPECT_EQ(windowClicks, 1) << "the window took no click";
        edit->SetFocus();
        test_input::SendWindowKey(*edit, 'A', {}, 'a');
        EXPECT_EQ(edit->GetText(), "a") << "the window took no key";
        // The window is modal over the dialog until it goes.
        click(*dialogButton);
        EXPECT_EQ(dialogClicks, 0);
        window->Close();
        EXPECT_FALSE(window->GetVisible());
        click(*dialogButton);
        EXPECT_EQ(dialogClicks, 1) << "the dialog did not come back";
        // Shown again, and still shown when the dialog ends.
        window->Show();
        dialog->SetModalResult(mrOk);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    app.ProcessMessages();
    ASSERT_TRUE(window->GetVisible());
    click(*mainButton);
    EXPECT_EQ(mainClicks, 1) << "the window left over blocks the main window";
    click(*windowButton);
    EXPECT_EQ(windowClicks, 2);
}

}  // namespace
}  // namespace qmx

namespace qmx {
namespace {

// A window the program shows of its own accord while a dialog runs modally
// (the simulator's at a reconnect) is not made modal over it: the dialog
// still takes the operator's clicks, keys and close box, and the window comes
// to hand once the dialog has gone. Unmarked, the same window holds the
// dialog (the rule for a window opened from the dialog).
TEST_F(FormsTest, AWindowShownOfItsOwnAccordLeavesTheDialogBeneathItClosable) {
    enum class TWay { Click, Key, CloseBox };
    struct TCase {
        const char* Name;
        bool OwnAccord;
        TWay Way;
    };
    const TCase cases[] = {
        {"own accord, button", true, TWay::Click},
        {"own accord, Escape", true, TWay::Key},
        {"own accord, close box", true, TWay::CloseBox},
        {"opened from the dialog, close box", false, TWay::CloseBox},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TApplication app;
        auto* main = app.CreateForm<TForm>();
        main->Show();
        auto* dialog = new TForm(&app);
        auto* cancel = MakeControl<TButton>(dialog, dialog, "CancelButton", 8, 8, 80, 24);
        cancel->ModalResult = mrCancel;
        cancel->Cancel = true;  // Esc
        auto* window = new TForm(&app);
        window->SetBounds(400, 300, 200, 120);
        if (c.OwnAccord) SetShownOfItsOwnAccord(*window);
        EXPECT_EQ(ShownOfItsOwnAccord(*window), c.OwnAccord);
        int windowClicks = 0;
        auto* windowButton = MakeControl<TButton>(window, window, "WindowButton", 8, 8, 80, 24);
        windowButton->OnClick = [&](TObject&) { ++windowClicks; };
        TWatchdog dog(*dialog, 5000);
        bool closed = false;
        app.Dispatcher().Post([&] {
            window->Show();
            ASSERT_TRUE(window->GetVisible());
            switch (c.Way) {
                case TWay::Click: test_input::SendWindowClick(*cancel, 10, 10); break;
                case TWay::Key: test_input::SendWindowKey(*cancel, vk::Escape); break;
                case TWay::CloseBox: test_input::SendWindowCloseRequest(*dialog); break;
            }
            closed = !dialog->Modal() || dialog->GetModalResult() != mrNone;
            // What a broken rule leaves: the window's own close frees the dialog.
            if (!closed) window->Close();
            if (dialog->GetModalResult() == mrNone) dialog->SetModalResult(mrAbort);
        });
        const TModalResult result = dialog->ShowModal();
        EXPECT_EQ(closed, c.OwnAccord);
        EXPECT_EQ(result, c.OwnAccord ? mrCancel : mrAbort);
        app.ProcessMessages();
        if (c.OwnAccord) {
            // Still shown, and no longer behind a dialog.
            ASSERT_TRUE(window->GetVisible());
            test_input::SendWindowClick(*windowButton, 10, 10);
            EXPECT_EQ(windowClicks, 1);
        }
    }
}

}  // namespace
}  // namespace qmx
