#pragma once
/// @file
/// The clipboard and undo commands of the text controls. Whether they come
/// from a key (Shift+Insert, Shift+Delete, Ctrl+Insert) or from the edit's
/// context menu, they reach the text widget only as the messages WM_PASTE,
/// WM_CUT, WM_COPY, WM_CLEAR and WM_UNDO through the control's WindowProc,
/// so a control that refuses a paste refuses it however it was asked for.

#include "Controls.h"

class QPoint;

/// The command message of an editing key, or 0 when the key is no command.
UINT EditCommandOfKey(WORD key, TShiftState shift);

/// What the text widget offers at the moment its context menu opens.
struct TEditMenuState {
    bool CanUndo = false;
    bool HasSelection = false;
    bool ReadOnly = false;
    bool HasText = false;
    bool AllSelected = false;
};

/// Shows the text controls' context menu (Undo, Cut, Copy, Paste, Delete,
/// Select All, with Qt's own captions and shortcuts) at `globalPos`. Each
/// item sends its message to `control` (Select All: EM_SETSEL over the whole
/// text); there is no Redo, which no message carries. The menu's items are
/// named as Qt names its text editors' items ("edit-undo", "edit-paste"...).
/// The menu deletes itself when closed.
void PopupEditContextMenu(TWinControl* control, const TEditMenuState& state,
                          const QPoint& globalPos);
