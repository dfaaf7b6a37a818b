/*
 * Runs the program's standard dialogs on the Qt widgets and turns their outcome into the
 * platform's own result types. A request method builds its dialog on the stack, fills a TRun that
 * describes it, and passes that to Exec, which blocks until the dialog closes. When a hook is set,
 * Exec hands it the TRun from inside the dialog's event loop, so code can read and operate the
 * open dialog as an operator would. Results are read from the dialog or the printer after Exec
 * returns, while both still exist. A cancelled dialog gives an empty optional, or for files a
 * result filled in no further than its filter index.
 */
#include "platform/controls/qt_dialogs.h"

#include "platform/rtl/sysutils.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QScreen>
#include <QSignalBlocker>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace qmx {

namespace {

// Both conversions treat the program's strings as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

QMessageBox::StandardButton StandardButtonOf(TModalResult result) {
    switch (result) {
        case mrOk: return QMessageBox::Ok;
        case mrCancel: return QMessageBox::Cancel;
        case mrAbort: return QMessageBox::Abort;
        case mrRetry: return QMessageBox::Retry;
        case mrIgnore: return QMessageBox::Ignore;
        case mrYes: return QMessageBox::Yes;
        case mrNo: return QMessageBox::No;
        default: return QMessageBox::NoButton;
    }
}

QMessageBox::Icon IconOf(TMsgIcon icon) {
    switch (icon) {
        case TMsgIcon::Error: return QMessageBox::Critical;
        case TMsgIcon::Warning: return QMessageBox::Warning;
        case TMsgIcon::Question: return QMessageBox::Question;
        case TMsgIcon::Information: return QMessageBox::Information;
        case TMsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// A box that cannot be closed when it has no answer for closing (Abort,
// Retry, Ignore): Escape and the close box do nothing then.
class TMessageDialog : public QMessageBox {
public:
    explicit TMessageDialog(bool closable, QWidget* parent) : QMessageBox(parent), closable_(closable) {}

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape && !closable_) {
            e->accept();
            return;
        }
        QMessageBox::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent* e) override {
        if (!closable_) {
            // An ignored close event leaves the window open.
            e->ignore();
            return;
        }
        QMessageBox::closeEvent(e);
    }

private:
    bool closable_;
};

// 0x00BBGGRR <-> the runtime's colour.
QColor ColorOf(int32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
// The red channel goes into the low byte: red 255, green 128, blue 0 gives 255 + 128 * 256 =
// 33023, or 0x000080FF. The alpha channel is dropped.
int32_t BgrOf(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

}  // namespace

// The open dialog as a hook sees it. It lives in the frame of the method that shows the dialog, so
// a hook must not keep a reference to it after that method returns.
struct TQtDialogs::TRun final : TShownDialog {
    TDialogKind kind = TDialogKind::MessageBox;
    // Becomes null when the dialog is destroyed, which is why the methods below test it before
    // use.
    QPointer<QDialog> dialog;
    std::string text;
    // Filled by MessageBox only, in the order in which the buttons were added; for the other kinds
    // Press therefore throws.
    std::vector<std::pair<QAbstractButton*, TModalResult>> buttons;
    // Set by the methods whose dialog has something to enter: a file, colour, font family, folder
    // or text. Left empty it makes SetValue throw.
    std::function<void(const std::string&)> setValue;

    TDialogKind Kind() const override { return kind; }
    std::string Text() const override { return text; }
    std::string Caption() const override { return dialog ? S(dialog->windowTitle()) : std::string(); }
    std::vector<TModalResult> Buttons() const override {
        std::vector<TModalResult> out;
        for (const auto& b : buttons) out.push_back(b.second);
        return out;
    }
    std::vector<std::string> ButtonTexts() const override {
        std::vector<std::string> out;
        if (kind == TDialogKind::MessageBox) {
            for (const auto& b : buttons) out.push_back(S(b.first->text()));
        } else if (dialog) {
            // The other dialogs build their own buttons, so these are collected from their button
            // rows; a button the dialog keeps hidden is left out.
            for (const QDialogButtonBox* row : dialog->findChildren<QDialogButtonBox*>())
                for (const QAbstractButton* b : row->buttons())
                    if (b->isVisibleTo(dialog)) out.push_back(S(b->text()));
        }
        return out;
    }
    bool IsOpen() const override { return dialog && dialog->isVisible(); }
    void Press(TModalResult result) override {
        for (const auto& b : buttons)
            if (b.second == result) {
                // Clicking the real button lets the box record it as clickedButton(), from which
                // MessageBox derives its result.
                b.first->click();
                return;
            }
        throw EInvalidOperation("The dialog has no button for that result");
    }
    void PressEscape() override {
        if (!dialog) return;
        // Goes through the dialog's own key handling, so a message box without an answer for
        // closing stays open, unlike with Cancel, which rejects directly.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(dialog, &press);
    }
    void SetValue(const std::string& value) override {
        if (!setValue) throw EInvalidOperation("The dialog takes no value");
        setValue(value);
    }
    std::vector<std::string> FileTypes() const override {
        std::vector<std::string> out;
        if (kind != TDialogKind::Open && kind != TDialogKind::Save) return out;
        // The combo box is found by the object name Qt gives it in its own file dialog. Where
        // there is no such widget the list comes back empty.
        if (const auto* box = dialog ? dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")) : nullptr)
            for (int i = 0; i < box->count(); ++i) out.push_back(S(box->itemText(i)));
        return out;
    }
    void ChooseFileType(int index) override {
        auto* files = qobject_cast<QFileDialog*>(dialog.data());
        if (!files) throw EInvalidOperation("Only file dialogs have file types");
        const QStringList filters = files->nameFilters();
        // File types count from 1, as FilterIndex does: index 2 picks filters.at(1), and 0 is
        // refused.
        if (index < 1 || index > filters.size()) throw EInvalidOperation("No such file type");
        files->selectNameFilter(filters.at(index - 1));
    }
    std::string CustomColor(int index) const override {
        if (kind != TDialogKind::Color) throw EInvalidOperation("Only the colour dialog has custom colours");
        return S(QColorDialog::customColor(index).name());
    }
    void SetCustomColor(int index, const std::string& value) override {
        if (kind != TDialogKind::Color) throw EInvalidOperation("Only the colour dialog has custom colours");
        // Checked here so that a wrong index is reported to the caller; the colours set belong to
        // the whole process, not to this dialog.
        if (index < 0 || index >= QColorDialog::customCount()) throw EInvalidOperation("No such custom colour");
        QColorDialog::setCustomColor(index, QColor(Q(value)));
    }
    void Accept() override {
        // Runs the dialog's own acceptance, which may refuse: a file dialog for existing files
        // stays open when the chosen file is missing.
        if (dialog) dialog->accept();
    }
    void Cancel() override {
        if (dialog) dialog->reject();
    }
};

TQtDialogs::TQtDialogs() = default;
TQtDialogs::~TQtDialogs() = default;

// Shows the dialog modally and returns its exec code. The reference captures in the timer are
// sound because this frame lasts as long as the dialog's loop.
int TQtDialogs::Exec(TRun& run) {
    std::exception_ptr hookError;
    if (hook_) {
        // exec() blocks, so the hook is queued first and runs once the loop turns. The dialog is
        // the timer's context, so the call is dropped if the dialog is gone. FileDialog may call
        // Exec several times, and the hook then runs for each showing.
        QTimer::singleShot(0, run.dialog, [this, &run, &hookError] {
            try {
                hook_(run);
            } catch (...) {
                // Nothing may escape into the runtime's loop; raised after it.
                hookError = std::current_exception();
                // Without this the loop would go on waiting for an operator and the stored error
                // would never be raised.
                if (run.dialog) run.dialog->reject();
            }
        });
    }
    const int code = run.dialog->exec();
    // Comes before the result is used, so a failed hook reaches the caller as an exception and not
    // as a cancelled dialog.
    if (hookError) std::rethrow_exception(hookError);
    return code;
}

TModalResult TQtDialogs::MessageBox(const TMessageBoxRequest& request) {
    // The answer that closing the box stands for; mrNone means there is none, and the box then
    // refuses Escape and its close button.
    const TModalResult closeResult = CloseResult(request.Buttons);
    TMessageDialog box(closeResult != mrNone, QApplication::activeWindow());
    box.setWindowTitle(Q(request.Caption));
    box.setText(Q(request.Text));
    box.setIcon(IconOf(request.Icon));
    TRun run;
    run.kind = TDialogKind::MessageBox;
    run.dialog = &box;
    run.text = request.Text;
    for (TModalResult r : ButtonResults(request.Buttons)) {
        QAbstractButton* b = box.addButton(StandardButtonOf(r));
        run.buttons.emplace_back(b, r);
        // Escape and the close box now count as a click on this button, so they give the same
        // result as pressing it.
        if (r == closeResult) box.setEscapeButton(b);
    }
    // The first button is the default, as operators expect of these boxes.
    if (!run.buttons.empty()) box.setDefaultButton(static_cast<QPushButton*>(run.buttons.front().first));
    if (request.Position) box.move(request.Position->Left, request.Position->Top);
    Exec(run);
    const QAbstractButton* clicked = box.clickedButton();
    for (const auto& b : run.buttons)
        if (b.first == clicked) return b.second;
    // Reached when the box ended without a click on a button, for example when a hook called
    // Cancel(). For a box with no answer for closing this is mrNone.
    return closeResult;
}

std::vector<std::string> TQtDialogs::NameFilters(const std::string& filter) {
    std::vector<std::string> out;
    for (const TFileFilter& f : ParseFileFilter(filter)) {
        std::string patterns;
        for (const std::string& p : f.Patterns) patterns += (patterns.empty() ? "" : " ") + p;
        // The runtime takes the patterns from the last parentheses.
        out.push_back(f.Description + " (" + patterns + ")");
    }
    return out;
}

TFileDialogResult TQtDialogs::FileDialog(const TFileDialogOptions& options, bool save) {
    QFileDialog dialog(QApplication::activeWindow(), Q(options.Title), Q(options.InitialDir));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Qt's option has the opposite sense: it is switched on when the caller wants no overwrite
    // question.
    if (save) dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.OverwritePrompt);
    const std::vector<std::string> filters = NameFilters(options.Filter);
    QStringList list;
    for (const auto& f : filters) list << Q(f);
    if (!list.isEmpty()) {
        // The list shows each description as written (the patterns it
        // takes stay in the filter), so "Pomiar (*.dt2)" is not shown as
        // "Pomiar (*.dt2) (*.dt2)".
        dialog.setOption(QFileDialog::HideNameFilterDetails, true);
        dialog.setNameFilters(list);
        // FilterIndex counts from 1. With three filters, 2 selects list.at(1), while 0 or 4 falls
        // back to the first filter.
        const int index = options.FilterIndex >= 1 && options.FilterIndex <= list.size() ? options.FilterIndex : 1;
        dialog.selectNameFilter(list.at(index - 1));
    }
    if (!options.DefaultExt.empty()) dialog.setDefaultSuffix(Q(options.DefaultExt));
    if (!options.FileName.empty()) dialog.selectFile(Q(options.FileName));
    TRun run;
    run.kind = save ? TDialogKind::Save : TDialogKind::Open;
    run.dialog = &dialog;
    run.text = options.Title;
    run.setValue = [&dialog](const std::string& name) { dialog.selectFile(Q(name)); };

    TFileDialogResult result;
    // Preset so that a cancelled dialog, or one whose filter cannot be determined, hands back the
    // caller's own index.
    result.FilterIndex = options.FilterIndex;
    QStringList files;
    // Repeats only when the operator declines to create a missing file. The same dialog object is
    // shown again, so it is not set up anew.
    for (;;) {
        if (Exec(run) != QDialog::Accepted) return result;
        files = dialog.selectedFiles();
        if (files.isEmpty()) return result;
        if (!(save && options.CreatePrompt)) break;
        // The extension is added before the test, so that the file looked for is the one returned
        // below.
        const std::string name = ApplyDefaultExt(S(files.front()), options.DefaultExt);
        if (QFileInfo::exists(Q(name))) break;
        // A name that does not exist yet: create it only when the operator agrees, else choose again.
        if (MessageBox(name + "\nThis file does not exist.\nDo you want to create it?", options.Title,
                       TMsgButtons::YesNo, TMsgIcon::Question) == mrYes)
            break;
    }
    result.Ok = true;
    result.FileName = ApplyDefaultExt(S(files.front()), options.DefaultExt);
    // With the details hidden the runtime's own list names the chosen filter
    // by its shown text only; its place in that list is the index.
    int chosen = list.indexOf(dialog.selectedNameFilter());
    // Asked only when the name was not found. Its index is accepted only inside the list, since
    // the combo box belongs to Qt.
    if (const auto* box = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")); chosen < 0 && box)
        chosen = box->currentIndex() < list.size() ? box->currentIndex() : -1;
    // Back to counting from 1: the second filter has position 1 and yields FilterIndex 2. With no
    // position found the preset index stays.
    if (chosen >= 0) result.FilterIndex = chosen + 1;
    return result;
}

TFileDialogResult TQtDialogs::OpenFile(const TFileDialogOptions& options) { return FileDialog(options, false); }

TFileDialogResult TQtDialogs::SaveFile(const TFileDialogOptions& options) { return FileDialog(options, true); }

std::optional<int32_t> TQtDialogs::ChooseColor(int32_t initial, TCustomColors& customColors) {
    // The runtime keeps one set of custom colours for the process: it is
    // loaded from the caller's before each dialog and read back after it.
    for (int i = 0; i < static_cast<int>(customColors.size()); ++i)
        QColorDialog::setCustomColor(i, ColorOf(customColors[static_cast<size_t>(i)]));
    QColorDialog dialog(ColorOf(initial), QApplication::activeWindow());
    TRun run;
    run.kind = TDialogKind::Color;
    run.dialog = &dialog;
    run.setValue = [&dialog](const std::string& name) { dialog.setCurrentColor(QColor(Q(name))); };
    // Cancelling returns before the copy below, so the caller's custom colours stay as they were.
    if (Exec(run) != QDialog::Accepted) return std::nullopt;
    for (int i = 0; i < static_cast<int>(customColors.size()); ++i)
        customColors[static_cast<size_t>(i)] = BgrOf(QColorDialog::customColor(i));
    return BgrOf(dialog.currentColor());
}

std::optional<TFontChoice> TQtDialogs::ChooseFont(const TFontChoice& initial) {
    QFont font(Q(initial.Name));
    // Qt takes point sizes above zero only, so an unset or negative size starts the dialog at 8.
    font.setPointSize(initial.Size > 0 ? initial.Size : 8);
    font.setBold(initial.Bold);
    font.setItalic(initial.Italic);
    font.setUnderline(initial.Underline);
    font.setStrikeOut(initial.StrikeOut);
    QFontDialog dialog(font, QApplication::activeWindow());
    TRun run;
    run.kind = TDialogKind::Font;
    run.dialog = &dialog;
    run.setValue = [&dialog](const std::string& family) { dialog.setCurrentFont(QFont(Q(family))); };
    if (Exec(run) != QDialog::Accepted) return std::nullopt;
    const QFont chosen = dialog.currentFont();
    TFontChoice out = initial;  // the colour is not the runtime dialog's
    out.Name = S(chosen.family());
    // pointSize() is -1 for a font measured in pixels; the caller's size is kept then.
    out.Size = chosen.pointSize() > 0 ? chosen.pointSize() : initial.Size;
    out.Bold = chosen.bold();
    out.Italic = chosen.italic();
    out.Underline = chosen.underline();
    out.StrikeOut = chosen.strikeOut();
    return out;
}

namespace {

// The members of a device mode the runtime's print dialog shows, onto its
// printer.
void ApplyDeviceMode(QPrinter& printer, const TDeviceMode& dm) {
    // A copy: the changes below reach the printer only through setPageLayout.
    QPageLayout layout = printer.pageLayout();
    if (dm.Has(DM_PAPERSIZE)) {
        // Looks the paper up by its Windows number. An unknown number gives Custom, and the
        // measures then decide, in tenths of a millimetre: 2100 by 2970 becomes 210.0 by 297.0 mm.
        // Without both measures the printer's paper stays.
        const QPageSize::PageSizeId id = QPageSize::id(dm.PaperSize);
        if (id != QPageSize::Custom) layout.setPageSize(QPageSize(id));
        else if (dm.PaperWidth > 0 && dm.PaperLength > 0)
            layout.setPageSize(QPageSize(QSizeF(dm.PaperWidth / 10.0, dm.PaperLength / 10.0), QPageSize::Millimeter));
    }
    if (dm.Has(DM_ORIENTATION))
        layout.setOrientation(dm.Orientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageLayout(layout);
    if (dm.Has(DM_DUPLEX)) {
        switch (dm.Duplex) {
            // A vertical binding edge means turning on the long side, a horizontal one on the
            // short side; ReadDeviceMode maps them back the same way.
            case DMDUP_VERTICAL: printer.setDuplex(QPrinter::DuplexLongSide); break;
            case DMDUP_HORIZONTAL: printer.setDuplex(QPrinter::DuplexShortSide); break;
            default: printer.setDuplex(QPrinter::DuplexNone); break;
        }
    }
    if (dm.Has(DM_COLOR)) printer.setColorMode(dm.Color == DMCOLOR_MONOCHROME ? QPrinter::GrayScale : QPrinter::Color);
}

// What the runtime's dialog reports, over the device mode it was given; the
// paper source, the print quality and what else it cannot show stay.
TDeviceMode ReadDeviceMode(const QPrinter& printer, const TDeviceMode& given) {
    TDeviceMode dm = given;
    const QPageLayout layout = printer.pageLayout();
    dm.Orientation = layout.orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    // The paper size is not turned by the orientation, so A4 gives 210 by 297 mm in landscape too.
    const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
    const int code = layout.pageSize().windowsId();
    // A paper without a Windows number is marked as user-defined; the two measures below then
    // describe it.
    dm.PaperSize = static_cast<int16_t>(code > 0 ? code : DMPAPER_USER);
    // Rounded, not cut, as the product may fall just below a whole number: 215.9 mm gives 2159.
    dm.PaperWidth = static_cast<int16_t>(std::lround(mm.width() * 10.0));
    dm.PaperLength = static_cast<int16_t>(std::lround(mm.height() * 10.0));
    dm.Copies = static_cast<int16_t>(std::max(1, printer.copyCount()));
    switch (printer.duplex()) {
        case QPrinter::DuplexLongSide: dm.Duplex = DMDUP_VERTICAL; break;
        case QPrinter::DuplexShortSide: dm.Duplex = DMDUP_HORIZONTAL; break;
        // Automatic has no counterpart among the three duplex values, so the given one stays.
        case QPrinter::DuplexAuto: break;
        default: dm.Duplex = DMDUP_SIMPLEX; break;
    }
    dm.Color = printer.colorMode() == QPrinter::GrayScale ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR;
    dm.Collate = printer.collateCopies() ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
    return dm;
}

}  // namespace

// Shows the print dialog over a temporary printer prepared from the caller's choice, then reads
// the new choice from printer and dialog. Nothing is printed here. Fields the dialog does not
// cover keep their initial values, because the result starts as a copy.
std::optional<TPrintChoice> TQtDialogs::Print(const TPrintChoice& initial) {
    QPrinter printer;
    if (!initial.Printer.empty()) printer.setPrinterName(Q(initial.Printer));
    ApplyDeviceMode(printer, initial.DeviceMode);
    // A count of zero or less becomes one copy.
    printer.setCopyCount(std::max(1, initial.Copies));
    printer.setCollateCopies(initial.Collate);
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    // The program's own file entry stands for the runtime's: one way to a
    // PDF file, with the program's own save dialog.
    const bool ownFileEntry = !initial.OwnPrinters.empty();
    bool offerFile = true;
    if (initial.Flags) {
        const uint32_t f = *initial.Flags;
        // Either flag, hiding or disabling, withdraws the file choice; the result below then never
        // reports printing to a file.
        offerFile = (f & (PD_HIDEPRINTTOFILE | PD_DISABLEPRINTTOFILE)) == 0;
        if (initial.MaxPage > 0) dialog.setMinMax(std::max(1, initial.MinPage), initial.MaxPage);
        // The flags say what is not allowed, so the option is on when the bit is clear.
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, (f & PD_NOPAGENUMS) == 0);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, (f & PD_NOSELECTION) == 0);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, offerFile && !ownFileEntry);
    } else {
        if (initial.MaxPage > 0) {
            dialog.setMinMax(std::max(1, initial.MinPage), initial.MaxPage);
            dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        }
        // Without flags a selection is offered only if the caller already asks for one.
        dialog.setOption(QAbstractPrintDialog::PrintSelection, initial.Range == TPrintRange::Selection);
        if (ownFileEntry) dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    }
    if (!initial.Notice.empty()) {
        auto* notice = new QLabel(Q(initial.Notice), &dialog);
        notice->setObjectName(QStringLiteral("printNotice"));
        notice->setWordWrap(true);
        // Puts the notice above the dialog's own contents. The dialog is the label's parent and
        // frees it.
        if (auto* column = qobject_cast<QBoxLayout*>(dialog.layout())) column->insertWidget(0, notice);
    }
    if (initial.Range == TPrintRange::PageNums) {
        dialog.setPrintRange(QAbstractPrintDialog::PageRange);
        dialog.setFromTo(initial.FromPage, initial.ToPage);
    } else if (initial.Range == TPrintRange::Selection) {
        dialog.setPrintRange(QAbstractPrintDialog::Selection);
    }
    // Printers of the program's own (the PDF printers, "Print to file (PDF)")
    // are no system printers, so the runtime's list lacks them: they are
    // added after the system's, and the printer the job goes to is chosen.
    // Done once the dialog is up, as showing it chooses from the list anew.
    std::vector<std::string> own = initial.OwnPrinters;
    // The wanted printer joins the list even if it turns out to be a system printer; the loop in
    // the timer then finds its name present and does not add it twice.
    if (!initial.Printer.empty() && std::find(own.begin(), own.end(), initial.Printer) == own.end())
        own.insert(own.begin(), initial.Printer);
    QPointer<QComboBox> names;
    int firstOwn = -1;
    // The list is sized for the system's queue names: room for the
    // program's own, which are longer, before the dialog takes its size.
    if (auto* list = dialog.findChild<QComboBox*>(QStringLiteral("printers")); list && !own.empty()) {
        int widest = 0;
        for (const std::string& name : own) widest = std::max(widest, list->fontMetrics().horizontalAdvance(Q(name)));
        // Adds four line heights to the widest name: 200 pixels with a line height of 15 gives
        // 260. A larger minimum already set is kept.
        list->setMinimumWidth(std::max(list->minimumWidth(), widest + 4 * list->fontMetrics().height()));
    }
    if (!own.empty()) {
        QTimer::singleShot(0, &dialog, [&] {
            names = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
            if (!names) return;
            // Keeps the dialog from reacting to the new entries as if the operator had chosen
            // them. Its printer object therefore never learns of these names, and the result has
            // to take them from the combo box.
            const QSignalBlocker quiet(names.data());
            for (const std::string& name : own) {
                if (names->findText(Q(name)) >= 0) continue;
                // The position of the first added entry separates the system's printers from the
                // added ones: with three entries present it is 3. It stays -1 when nothing was
                // added.
                if (firstOwn < 0) firstOwn = names->count();
                names->addItem(Q(name));
            }
            const int chosen = names->findText(Q(initial.Printer));
            // Only an added printer is selected here; a system printer was already given to the
            // QPrinter by name.
            if (chosen >= 0 && chosen >= firstOwn && firstOwn >= 0) names->setCurrentIndex(chosen);
        });
    }
    if (initial.Flags && (*initial.Flags & PD_ENABLEPRINTHOOK)) {
        // The hook's placement, once the dialog has its size on the screen.
        QTimer::singleShot(0, &dialog, [&dialog] {
            const QRect screen = dialog.screen()->geometry();
            const QRect frame = dialog.frameGeometry();
            const TDialogPlace at = PrintDialogPlace(screen.width(), screen.height(), frame.width(), frame.height());
            // The place is worked out from the screen's size alone, so the screen's origin is
            // added: on a screen starting at 1920, a Left of 100 gives 2020.
            dialog.move(screen.left() + at.Left, screen.top() + at.Top);
        });
    }
    TRun run;
    run.kind = TDialogKind::Print;
    run.dialog = &dialog;
    if (Exec(run) != QDialog::Accepted) return std::nullopt;
    // True when the chosen entry is one added by the timer. The pointer stays null if the dialog
    // has no such list, and the printer object then supplies the name.
    const bool ownPrinter = names && firstOwn >= 0 && names->currentIndex() >= firstOwn;
    TPrintChoice out = initial;
    out.Copies = printer.copyCount();
    out.Collate = printer.collateCopies();
    // The page numbers are read only for a page range; otherwise FromPage and ToPage keep the
    // caller's values. Any other range Qt reports counts as all pages.
    switch (dialog.printRange()) {
        case QAbstractPrintDialog::PageRange:
            out.Range = TPrintRange::PageNums;
            out.FromPage = dialog.fromPage();
            out.ToPage = dialog.toPage();
            break;
        case QAbstractPrintDialog::Selection: out.Range = TPrintRange::Selection; break;
        default: out.Range = TPrintRange::AllPages; break;
    }
    out.Printer = ownPrinter ? S(names->currentText()) : S(printer.printerName());
    // Qt sets an output file name when the operator chose its file entry. An added printer is
    // reported by its name alone.
    out.PrintToFile = !ownPrinter && offerFile && !printer.outputFileName().isEmpty();
    out.DeviceMode = ReadDeviceMode(printer, initial.DeviceMode);
    return out;
}

// Uses the print dialog just to pick a printer: the name is the only thing read back, so copies,
// range and layout set there are dropped.
std::optional<std::string> TQtDialogs::PrinterSetup(const std::string& currentPrinter) {
    QPrinter printer;
    if (!currentPrinter.empty()) printer.setPrinterName(Q(currentPrinter));
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    TRun run;
    run.kind = TDialogKind::PrinterSetup;
    run.dialog = &dialog;
    if (Exec(run) != QDialog::Accepted) return std::nullopt;
    return S(printer.printerName());
}

std::optional<std::string> TQtDialogs::BrowseFolder(const std::string& title, const std::string& initialDir) {
    QFileDialog dialog(QApplication::activeWindow(), Q(title), Q(initialDir));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    TRun run;
    run.kind = TDialogKind::BrowseFolder;
    run.dialog = &dialog;
    run.text = title;
    // Opens the given folder in the dialog instead of marking it within its parent.
    run.setValue = [&dialog](const std::string& dir) { dialog.setDirectory(Q(dir)); };
    if (Exec(run) != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    return S(chosen.front());
}

// Accepting an empty line returns an empty string, which callers can tell from the nullopt of a
// cancelled dialog.
std::optional<std::string> TQtDialogs::InputQuery(const std::string& caption, const std::string& prompt,
                                                  const std::string& value) {
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(Q(caption));
    dialog.setLabelText(Q(prompt));
    dialog.setTextValue(Q(value));
    TRun run;
    run.kind = TDialogKind::Input;
    run.dialog = &dialog;
    run.text = prompt;
    run.setValue = [&dialog](const std::string& text) { dialog.setTextValue(Q(text)); };
    if (Exec(run) != QDialog::Accepted) return std::nullopt;
    return S(dialog.textValue());
}

}  // namespace qmx
