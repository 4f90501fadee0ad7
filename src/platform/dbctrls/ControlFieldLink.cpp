/*
 * Builds a field link bound to a windowed control: focus requests focus that control when it can,
 * Detach clears all five event handlers and then leaves the data source, and a change of dataset
 * can pass the focus to the parent panel before the base class handles it.
 */
#include "ControlFieldLink.h"

TControlFieldDataLink::TControlFieldDataLink(TWinControl* control) {
    SetControl(control);
    OnFocusRequest = [control](TObject*) {
        if (control->CanFocus()) control->SetFocus();
    };
}

void TControlFieldDataLink::Detach() {
    OnDataChange.Clear();
    OnEditingChange.Clear();
    OnUpdateData.Clear();
    OnActiveChange.Clear();
    OnFocusRequest.Clear();
    SetDataSource(nullptr);
}

void TControlFieldDataLink::DataSetChanged() {
    TDataSet* data = DataSet();
    auto* control = qobject_cast<TWinControl*>(Control());
    TWinControl* parent = control ? control->Parent() : nullptr;
    if (data && data->State() == dsBrowse && parent && parent->InheritsFrom("TDBCtrlPanel") &&
        control->Focused())
        parent->SetFocus();
    TFieldDataLink::DataSetChanged();
}
