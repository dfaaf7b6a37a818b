// The axis scaling dialog over a deviation chart in a window of its own, for
// the virtual-display shot. Without arguments the chart's "Oś &Y" button
// opens the dialog as often as the operator likes. With a folder it runs a
// script and photographs the screen into it (tools/x11_shot.py): the dialog
// as it opens over the chart, then a minimum above the maximum typed and
// Enter pressed in its field: the refusal's message box over the dialog,
// photographed and answered, the dialog then cancelled and the chart as it
// was.
//
//   qmx_axis_scaling_demo [shot-folder [en|pl]]
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <thread>

#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "core/controls/real_spin_edit.h"
#include "core/language.h"
#include "core/main_state.h"
#include "modes/pages/common/axis_scaling_form.h"
#include "platform/controls/forms.h"
#include "platform/controls/gui_session.h"
#include "platform/controls/qt_dialogs.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"

namespace qmx {
namespace {

// A straightness-like deviation chart (µm over mm) with the button that
// stands for the chart menu's axis item.
class TAxisDemoForm : public TForm {
public:
    TAxisDemoForm(TComponent* owner, TLanguage& language, TMainFields& fields)
        : TForm(owner),
          dialog_(TAxisScalingContext{*static_cast<TApplication*>(owner), language, fields,
                                      [] { return TUnitSettings{}; }}),
          fields_(fields) {
        SetName("AxisDemoForm");
        SetCaption("QMX axis scaling");
        SetBounds(40, 40, 760, 520);
        Button = MakeControl<TButton>(this, this, "OsYButton", 8, 8, 100, 28);
        Button->SetCaption("O\u015B &Y");
        Button->OnClick = [this](TObject&) { OpenDialog(); };
        Chart = new TChart(this);
        Chart->SetName("ProstoliniowoscWykresChart");
        Chart->SetParent(this);
        Chart->SetBounds(0, 44, 760, 476);
        Chart->SetView3D(false);
        Chart->Legend().SetVisible(false);
        Chart->Title().Text().Add("Straightness");
        auto* s = new TLineSeries(this);
        for (int i = 0; i <= 40; ++i) s->AddPointXY(i * 25.0, 6 * std::sin(i * 0.25) + 0.1 * i);
        Chart->AttachSeries(*s);
    }

    bool OpenDialog() {
        bool& autoMax = fields_.AxisAutoScale[0];
        bool& autoMin = fields_.AxisAutoScale[1];
        const bool applied = dialog_.ShowAxisScalingForm(Chart->LeftAxis(), 1, false, autoMax, autoMin);
        Chart->Repaint();
        std::cout << (applied ? "applied" : "cancelled") << ": left axis " << Chart->LeftAxis().GetMinimum() << " .. "
                  << Chart->LeftAxis().GetMaximum() << ", automatic " << autoMin << "/" << autoMax << "\n";
        return applied;
    }

    TButton* Button = nullptr;
    TChart* Chart = nullptr;

private:
    TAxisScalingDialog dialog_;
    TMainFields& fields_;
};

void Settle(TApplication& app) {
    for (int i = 0; i < 20; ++i) {
        app.ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

void Shot(TApplication& app, const std::string& folder, const std::string& name) {
    Settle(app);
    const std::string path = folder + "/" + name + ".png";
    const std::string cmd = "/usr/bin/python3 '" QMX_SOURCE_DIR "/tools/x11_shot.py' '" + path + "'";
    if (std::system(cmd.c_str()) == 0) std::cout << "screenshot " << path << "\n";
}

// Runs fn on the dialog once it is up modally.
void WhenModal(TApplication& app, std::function<void(TSkalowanieOsiForm&)> fn, int tries = 5000) {
    app.Dispatcher().Post([&app, fn, tries] {
        for (int i = 0; i < app.Screen().FormCount(); ++i)
            if (auto* f = dynamic_cast<TSkalowanieOsiForm*>(app.Screen().Forms(i));
                f && f->Modal() && f->GetVisible()) {
                fn(*f);
                return;
            }
        if (tries > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            WhenModal(app, fn, tries - 1);
        }
    });
}

void Type(TEdit& edit, const std::string& text) {
    edit.SelectAll();
    for (char c : text) test_input::SendKey(edit, static_cast<uint16_t>(c), {}, c);
}

}  // namespace
}  // namespace qmx

int main(int argc, char** argv) {
    using namespace qmx;
    TGuiSession session;
    TQtDialogs dialogs;
    TApplication app(&dialogs);
    TLanguage language(QMX_SOURCE_DIR "/data/Languages/");
    language.LanguageId = argc > 2 ? argv[2] : "en";
    TMainFields fields;
    fields.AxisAutoScale.fill(true);
    auto* form = app.CreateForm<TAxisDemoForm>(language, fields);
    if (argc < 2) {
        app.Run();
        return 0;
    }
    const std::string shots = argv[1];
    int refused = 0;
    dialogs.SetShownHook([&](TShownDialog& box) {
        Shot(app, shots, "axis_refused");
        std::cout << "message box \"" << box.Caption() << "\": " << box.Text() << "\n";
        ++refused;
        box.Press(mrOk);
    });
    form->Show();
    Settle(app);
    Shot(app, shots, "axis_chart");
    // First look: the range the chart shows, both ends automatic.
    WhenModal(app, [&](TSkalowanieOsiForm& d) {
        Shot(app, shots, "axis_dialog");
        d.AnulujButton->UserClick();
    });
    form->OpenDialog();
    // A fixed maximum of 4 µm, then a minimum of 9 typed above it and Enter
    // pressed in the minimum's field.
    WhenModal(app, [&](TSkalowanieOsiForm& d) {
        d.AutoMaximumCheckBox->UserClick();
        d.AutoMinimumCheckBox->UserClick();
        d.MaximumRealSpinEdit->SetFocus();
        Settle(app);
        Type(*d.MaximumRealSpinEdit, "4");
        d.MinimumRealSpinEdit->SetFocus();
        Settle(app);
        Type(*d.MinimumRealSpinEdit, "9");
        Shot(app, shots, "axis_dialog_typed");
        test_input::SendKey(*d.MinimumRealSpinEdit, vk::Return, {}, '\r');
        Settle(app);
        d.AnulujButton->UserClick();
    });
    const bool applied = form->OpenDialog();
    Shot(app, shots, "axis_after");
    return !applied && refused == 1 ? 0 : 1;
}
