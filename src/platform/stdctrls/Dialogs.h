#pragma once
/// @file
/// The common dialogs: the font dialog on QFontDialog, and message boxes on
/// QMessageBox with the classic types, button sets and modal results.

#include "Controls.h"

#include <functional>
#include <memory>

namespace Dialogs {
Q_NAMESPACE
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
Q_ENUM_NS(TMsgDlgType)
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbHelp };
Q_ENUM_NS(TMsgDlgBtn)
} // namespace Dialogs
using namespace Dialogs;

using TMsgDlgButtons = TSet<TMsgDlgBtn>;
inline const TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline const TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline const TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};

/// Shows `message` in a modal box of the type's title and icon with the
/// buttons of the set (in the classic order: Yes, No, OK, Cancel, Abort,
/// Retry, Ignore, All, Help) and returns the clicked button's modal result
/// (mrYes, mrNo, mrOk...; mrNone for Help). The first button is the default;
/// Esc and closing the box answer Cancel, else No, else the only button.
/// An empty button set shows OK.
int MessageDlg(const String& message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext);
/// A box with the application's title, the message and an OK button.
void ShowMessage(const String& message);

/// The modal result that a button of a message box gives.
int MsgDlgButtonResult(TMsgDlgBtn button);

/// Replaces the message box by `handler` (for example to answer without a
/// window in an end-to-end run); an empty handler restores the box. Returns
/// the previous handler.
using TMessageDlgHandler = std::function<int(const String&, TMsgDlgType, TMsgDlgButtons)>;
TMessageDlgHandler SetMessageDlgHandler(TMessageDlgHandler handler);

/// The font dialog: Execute shows it with Font, and on OK copies the choice
/// back into Font and returns true; Cancel returns false and changes nothing.
class TFontDialog : public TComponent {
    Q_OBJECT
    /// Font shown when the dialog opens and the one the user chose once it closes.
    Q_PROPERTY(TFont* Font READ Font)
public:
    Q_INVOKABLE explicit TFontDialog(TComponent* AOwner);
    ~TFontDialog() override;

    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* value) { FFont->Assign(value); }
    bool Execute();

private:
    std::unique_ptr<TFont> FFont;
};
