// The operator's turn once a modal dialog is up: tests that open a dialog
// modally post this first, and it acts on the dialog from inside its loop.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "platform/controls/forms.h"

namespace qmx::test {

// Runs fn on the first modal form of type F once it is up; after `tries`
// milliseconds without one, a failure, and every modal form is aborted so
// the test does not hang.
template <class F>
void WhenModal(TApplication& app, std::function<void(F&)> fn, int tries = 2000) {
    app.Dispatcher().Post([&app, fn, tries] {
        TScreen& screen = app.Screen();
        for (int i = 0; i < screen.FormCount(); ++i)
            if (auto* f = dynamic_cast<F*>(screen.Forms(i)); f && f->Modal()) {
                fn(*f);
                return;
            }
        if (tries > 0) {
            usleep(1000);
            WhenModal<F>(app, fn, tries - 1);
        } else {
            ADD_FAILURE() << "no modal dialog";
            for (int i = 0; i < screen.FormCount(); ++i)
                if (screen.Forms(i)->Modal()) screen.Forms(i)->SetModalResult(mrAbort);
        }
    });
}

}  // namespace qmx::test
