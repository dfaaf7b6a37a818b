// Data-aware controls: edits, a memo, a grid and a record navigator bound to
// a field of a data source's dataset. Each is one of the standard controls
// with a data link: it shows the current record, follows the source when its
// dataset is switched, and writes its value back when the record is posted.
// With the source's AutoEdit off a bound control stays read-only until the
// dataset is put into edit or insert state (Edit, Insert). Window thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/components/component.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/grids.h"
#include "platform/controls/stdctrls.h"
#include "platform/data/dataset.h"

namespace qmx {

class TSpeedButton;

// A data link to one field, by name, of the source's dataset.
class TFieldDataLink final : public TDataLink {
public:
    std::string FieldName;
    // The field of the current dataset (nullptr when closed or unknown).
    TField* Field() const;
    // The record may be changed now (editing, or the source edits automatically).
    bool CanModify() const;

    std::function<void()> OnActiveChange;
    std::function<void()> OnEditingChange;
    std::function<void()> OnDataChange;
    std::function<void()> OnUpdateData;

protected:
    void ActiveChanged() override { Call(OnActiveChange); }
    void EditingChanged() override { Call(OnEditingChange); }
    void RecordChanged() override { Call(OnDataChange); }
    void UpdateData() override { Call(OnUpdateData); }

private:
    static void Call(const std::function<void()>& f) {
        if (f) f();
    }
};

// The data side the bound text controls share: the field link, the
// loading and typed-change flags and the read-only rule. The control hands
// in how its text and read-only flag are read and set.
class TFieldTextBinding {
public:
    struct TControl {
        std::function<std::string()> GetText;
        std::function<void(const std::string&)> SetText;
        std::function<void(bool)> SetReadOnly;
        std::function<void()> ClearModified;
    };
    explicit TFieldTextBinding(TControl control);
    ~TFieldTextBinding();
    TFieldTextBinding(const TFieldTextBinding&) = delete;
    TFieldTextBinding& operator=(const TFieldTextBinding&) = delete;

    const TFieldDataLink& Link() const { return link_; }
    void SetDataSource(TDataSource* source, TComponent* control);
    void SetDataField(const std::string& name);
    void SetUserReadOnly(bool v);
    // Called first by the control's Change: false when the typed text was
    // put back because the record cannot be edited (no change to report).
    bool Change();
    void Notification(TComponent* component, TOperation operation);

private:
    void Load();
    void ApplyReadOnly();
    TControl control_;
    TFieldDataLink link_;
    bool userReadOnly_ = false;
    bool loading_ = false;
    bool dirty_ = false;
};

class TDBEdit : public TEdit {
    QMX_DECLARE_CLASS(TDBEdit)
public:
    explicit TDBEdit(TComponent* owner);

    TDataSource* GetDataSource() const { return binding_.Link().GetDataSource(); }
    void SetDataSource(TDataSource* source) { binding_.SetDataSource(source, this); }
    const std::string& GetDataField() const { return binding_.Link().FieldName; }
    void SetDataField(const std::string& name) { binding_.SetDataField(name); }
    TField* Field() const { return binding_.Link().Field(); }
    // The designer's read-only flag; the control is also read-only while
    // the record cannot be changed.
    void SetReadOnly(bool v) override { binding_.SetUserReadOnly(v); }

protected:
    void Change() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    TFieldTextBinding binding_;
};

class TDBMemo : public TMemo {
    QMX_DECLARE_CLASS(TDBMemo)
public:
    explicit TDBMemo(TComponent* owner);

    TDataSource* GetDataSource() const { return binding_.Link().GetDataSource(); }
    void SetDataSource(TDataSource* source) { binding_.SetDataSource(source, this); }
    const std::string& GetDataField() const { return binding_.Link().FieldName; }
    void SetDataField(const std::string& name) { binding_.SetDataField(name); }
    TField* Field() const { return binding_.Link().Field(); }
    void SetReadOnly(bool v) override { binding_.SetUserReadOnly(v); }

protected:
    void Change() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    TFieldTextBinding binding_;
};

// ---- grid --------------------------------------------------------------------------

class TColumnTitle : public TPersistent {
    QMX_DECLARE_CLASS(TColumnTitle)
public:
    const std::string& GetCaption() const { return caption_; }
    void SetCaption(const std::string& caption);
    std::function<void()> OnChange;

private:
    std::string caption_;
};

class TColumn : public TCollectionItem {
    QMX_DECLARE_CLASS(TColumn)
public:
    explicit TColumn(TCollection* collection);
    ~TColumn() override;
    const std::string& GetFieldName() const { return fieldName_; }
    void SetFieldName(const std::string& name);
    TColumnTitle* GetTitle() const { return title_.get(); }
    int GetWidth() const { return width_; }
    void SetWidth(int width);

private:
    std::string fieldName_;
    std::unique_ptr<TColumnTitle> title_;
    int width_ = 64;
};

class TDBGrid;

class TDBGridColumns : public TCollection {
    QMX_DECLARE_CLASS(TDBGridColumns)
public:
    explicit TDBGridColumns(TDBGrid* grid);
    TColumn* Items(int index) const { return ItemAs<TColumn>(index); }
    TColumn* Add() { return AddAs<TColumn>(); }

protected:
    void Update(TCollectionItem* item) override;

private:
    TDBGrid* grid_;
};

// A table of the dataset's records: one row per record under a title row,
// an indicator column on the left (">" current, "I" editing, "*" a new
// record), the current record's row selected. Choosing a row moves the
// dataset (posting a pending edit first); the current record's cells are
// edited in place when the record can be changed.
class TDBGrid : public TStringGrid {
    QMX_DECLARE_CLASS(TDBGrid)
public:
    explicit TDBGrid(TComponent* owner);
    ~TDBGrid() override;

    TDataSource* GetDataSource() const { return link_.GetDataSource(); }
    void SetDataSource(TDataSource* source);
    TDBGridColumns* GetColumns() const { return columns_.get(); }
    TDBGridColumns& Columns() const { return *columns_; }
    // Shows the records again (the columns or their titles changed).
    void LayoutChanged();
    // The grid row of a record number (1-based) and back.
    static int RowOfRecNo(int recNo) { return recNo; }

protected:
    bool SelectCell(int col, int row) override;
    std::string GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const std::string& value) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void Fill();
    void ApplyEditing();
    TField* ColumnField(int col) const;
    TFieldDataLink link_;
    std::unique_ptr<TDBGridColumns> columns_;
    bool filling_ = false;
};

// ---- navigator ----------------------------------------------------------------------

enum TNavigateBtn : uint8_t {
    nbFirst,
    nbPrior,
    nbNext,
    nbLast,
    nbInsert,
    nbDelete,
    nbEdit,
    nbPost,
    nbCancel,
    nbRefresh
};
QMX_ENUM_NAMES(TNavigateBtn, "nbFirst", "nbPrior", "nbNext", "nbLast", "nbInsert", "nbDelete", "nbEdit", "nbPost",
               "nbCancel", "nbRefresh")
inline constexpr int kNavigateBtnCount = 10;

using TNavigateActionEvent = TEvent<void(TObject& sender, TNavigateBtn button, bool& handled)>;
using TNavigateClickEvent = TEvent<void(TObject& sender, TNavigateBtn button)>;

// A row of ten buttons moving through and changing the records of the
// source's dataset. A button is enabled when its action makes sense (no
// moving back on the first record, Post and Cancel only while editing, ...).
// Delete asks first (through the application's dialog service) when
// ConfirmDelete is on.
class TDBNavigator : public TCustomPanel {
    QMX_DECLARE_CLASS(TDBNavigator)
public:
    explicit TDBNavigator(TComponent* owner);
    ~TDBNavigator() override;

    TDataSource* GetDataSource() const { return link_.GetDataSource(); }
    void SetDataSource(TDataSource* source);
    bool ConfirmDelete = true;
    TSpeedButton& Button(TNavigateBtn button) const { return *buttons_[button]; }
    // The button's hint; ShowHint shows them.
    static std::string DefaultHint(TNavigateBtn button);
    // The question Delete asks.
    std::string DeleteQuestion = "Delete record?";

    // Runs a button's action, as the operator's click does: OnBeforeAction
    // may take it over (handled), then the action, then OnClick.
    void BtnClick(TNavigateBtn button);
    // Enables the buttons by the dataset's state.
    void UpdateButtons();

    TNavigateActionEvent OnBeforeAction;
    TNavigateClickEvent OnClick;

protected:
    void BoundsChanged() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void PlaceButtons();
    TFieldDataLink link_;
    TSpeedButton* buttons_[kNavigateBtnCount] = {};
};

}  // namespace qmx
