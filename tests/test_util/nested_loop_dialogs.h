// Message boxes as the operator meets them: each runs an event loop of its
// own while it is up (queued work, a form's deferred deletion among it, runs
// there, as under a real message box), is written down and answers OK. The
// other dialogs go to the scripted service given.
#pragma once

#include <QEventLoop>
#include <QTimer>

#include <string>
#include <vector>

#include "platform/rtl/dialogs.h"

namespace qmx::test {

class TNestedLoopDialogs final : public IDialogService {
public:
    explicit TNestedLoopDialogs(IDialogService& others) : others_(others) {}

    std::vector<std::string> Messages;

    TModalResult MessageBox(const TMessageBoxRequest& request) override {
        Messages.push_back(request.Text);
        QEventLoop loop;
        // Twice round, so work queued by the first round runs too.
        QTimer::singleShot(0, &loop, [&loop] { QTimer::singleShot(0, &loop, [&loop] { loop.quit(); }); });
        loop.exec();
        return mrOk;
    }
    using IDialogService::MessageBox;
    TFileDialogResult OpenFile(const TFileDialogOptions& o) override { return others_.OpenFile(o); }
    TFileDialogResult SaveFile(const TFileDialogOptions& o) override { return others_.SaveFile(o); }
    std::optional<int32_t> ChooseColor(int32_t initial, TCustomColors& custom) override {
        return others_.ChooseColor(initial, custom);
    }
    using IDialogService::ChooseColor;
    std::optional<TFontChoice> ChooseFont(const TFontChoice& initial) override { return others_.ChooseFont(initial); }
    std::optional<TPrintChoice> Print(const TPrintChoice& initial) override { return others_.Print(initial); }
    std::optional<std::string> PrinterSetup(const std::string& printer) override {
        return others_.PrinterSetup(printer);
    }
    std::optional<std::string> BrowseFolder(const std::string& title, const std::string& dir) override {
        return others_.BrowseFolder(title, dir);
    }
    std::optional<std::string> InputQuery(const std::string& caption, const std::string& prompt,
                                          const std::string& value) override {
        return others_.InputQuery(caption, prompt, value);
    }

private:
    IDialogService& others_;
};

}  // namespace qmx::test
