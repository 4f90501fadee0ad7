#pragma once
// A form's default (OK) and cancel buttons for tests of Enter and Esc: each
// click is recorded as "ok" or "cancel".

#include "Button.h"

#include <QStringList>

struct DialogButtons {
    TButton* Ok = nullptr;
    TButton* Cancel = nullptr;
};

inline DialogButtons AddDialogButtons(TWinControl* form, QStringList& clicks) {
    DialogButtons b;
    b.Ok = new TButton(form);
    b.Ok->SetParent(form);
    b.Ok->SetBounds(10, 100, 75, 25);
    b.Ok->SetDefault(true);
    b.Ok->OnClick = [&clicks](TObject*) { clicks << "ok"; };
    b.Cancel = new TButton(form);
    b.Cancel->SetParent(form);
    b.Cancel->SetBounds(100, 100, 75, 25);
    b.Cancel->SetCancel(true);
    b.Cancel->OnClick = [&clicks](TObject*) { clicks << "cancel"; };
    return b;
}
