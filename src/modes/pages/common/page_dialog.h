// The dialogs of the measurement pages (target points, target value, cycle
// insertion, chart rotation, axis scaling): created when not open (owner as
// make chooses, the application for these), shown modally, freeing
// themselves when closed and then telling the host (MeasuringBarReset), so
// each use starts from the dialog's design. An exception while creating or
// showing frees the dialog and yields false, or the unchanged input value,
// with no message. Window thread only.
#pragma once

#include <functional>
#include <utility>

#include "platform/controls/forms.h"

namespace qmx {

template <class F>
class TPageDialog {
public:
    // make builds the dialog with its controls; closed runs when it closes.
    TPageDialog(std::function<F*()> make, std::function<void()> closed)
        : closed_(std::move(closed)), slot_([this, make = std::move(make)] { return Made(make()); }) {}

    bool Exists() const { return slot_.Exists(); }
    F* Form() const { return slot_.Form(); }

    // Shows the dialog modally after prepare; true when it was shown (its
    // modal result in *result), false when creating or showing raised.
    bool Show(const std::function<void(F&)>& prepare = {}, TModalResult* result = nullptr) {
        return slot_.ShowModal(prepare, result);
    }

    // Asks for a value: the dialog is prepared with input and shown
    // modally; accepted (its apply button, OK) it answers what answer reads
    // from it, otherwise, and when creating, showing or reading raises, the
    // input unchanged.
    template <class V>
    V Ask(const V& input, const std::function<void(F&, const V&)>& prepare, const std::function<V(F&)>& answer) {
        try {
            F& form = slot_.Open();
            if (prepare) prepare(form, input);
            if (form.ShowModal() != mrOk) return input;
            return answer(form);
        } catch (...) {
            slot_.Free();
            return input;
        }
    }

private:
    // The dialog frees itself when closed (its own close handler may still
    // decide otherwise) and the host hears of it.
    F* Made(F* form) {
        TCloseEvent own = form->OnClose;
        form->OnClose = [this, own](TObject& sender, TCloseAction& action) {
            action = caFree;
            if (own) own(sender, action);
            if (closed_) closed_();
        };
        return form;
    }

    std::function<void()> closed_;
    TFormSlot<F> slot_;
};

}  // namespace qmx
