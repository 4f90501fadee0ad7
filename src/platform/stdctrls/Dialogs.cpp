/*
 * Shows message boxes and the font dialog modally over the active form. MessageDlg first hands the
 * call to a handler set by SetMessageDlgHandler, and builds a QMessageBox only when none is set.
 * The button the user clicked is mapped back to a modal result through MsgDlgButtonResult.
 * TFontDialog copies its TFont into a QFontDialog and takes the choice back on OK.
 */
#include "Dialogs.h"

#include "Forms.h"

#include <QFontDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

TMessageDlgHandler& Handler() {
    // A function-local static, built on first use and shared by MessageDlg and
    // SetMessageDlgHandler.
    static TMessageDlgHandler handler;
    return handler;
}

QWidget* DialogParent() {
    TCustomForm* form = Screen()->ActiveForm();
    // With no active form the box has no parent.
    return form ? form->Widget() : nullptr;
}

struct ButtonInfo {
    TMsgDlgBtn button;
    const char* caption;
    QMessageBox::ButtonRole role;
};

// The table's order is the order the buttons appear in the box.
const ButtonInfo kButtons[] = {
    {mbYes, "&Yes", QMessageBox::YesRole},          {mbNo, "&No", QMessageBox::NoRole},
    {mbOK, "OK", QMessageBox::AcceptRole},          {mbCancel, "Cancel", QMessageBox::RejectRole},
    {mbAbort, "&Abort", QMessageBox::RejectRole},   {mbRetry, "&Retry", QMessageBox::AcceptRole},
    {mbIgnore, "&Ignore", QMessageBox::AcceptRole}, {mbAll, "&All", QMessageBox::YesRole},
    {mbHelp, "&Help", QMessageBox::HelpRole},
};

} // namespace

int MsgDlgButtonResult(TMsgDlgBtn button) {
    switch (button) {
    case mbYes:
        return mrYes;
    case mbNo:
        return mrNo;
    case mbOK:
        return mrOk;
    case mbCancel:
        return mrCancel;
    case mbAbort:
        return mrAbort;
    case mbRetry:
        return mrRetry;
    case mbIgnore:
        return mrIgnore;
    case mbAll:
        return mrAll;
    case mbHelp:
        // Help gives mrNone, so it yields no modal result.
        return mrNone;
    }
    return mrNone;
}

TMessageDlgHandler SetMessageDlgHandler(TMessageDlgHandler handler) {
    // The old handler is moved out before the assignment so the caller gets it back.
    TMessageDlgHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

int MessageDlg(const String& message, TMsgDlgType type, TMsgDlgButtons buttons, int) {
    if (buttons.Empty()) buttons = TMsgDlgButtons{mbOK};
    // A set handler answers in place of the box, and already sees OK for an empty button set.
    if (Handler()) return Handler()(message, type, buttons);

    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // mtCustom keeps the application's title and no icon.
    String title = Application()->Title();
    switch (type) {
    case mtWarning:
        icon = QMessageBox::Warning;
        title = QStringLiteral("Warning");
        break;
    case mtError:
        icon = QMessageBox::Critical;
        title = QStringLiteral("Error");
        break;
    case mtInformation:
        icon = QMessageBox::Information;
        title = QStringLiteral("Information");
        break;
    case mtConfirmation:
        icon = QMessageBox::Question;
        title = QStringLiteral("Confirm");
        break;
    case mtCustom:
        break;
    }
    QMessageBox box(icon, title, message, QMessageBox::NoButton, DialogParent());
    box.setObjectName(QStringLiteral("MessageDlg"));
    std::vector<std::pair<QPushButton*, TMsgDlgBtn>> shown;
    for (const ButtonInfo& info : kButtons) {
        if (!buttons.Contains(info.button)) continue;
        QPushButton* b = box.addButton(QString::fromLatin1(info.caption), info.role);
        // Named after the classic button so a test can find it.
        b->setObjectName(
            QString::fromLatin1(QMetaEnum::fromType<TMsgDlgBtn>().valueToKey(int(info.button))));
        shown.emplace_back(b, info.button);
    }
    // The default is the first shown button in table order, e.g. Yes for mbYesNoCancel.
    box.setDefaultButton(shown.front().first);
    QPushButton* escape = nullptr;
    // Cancel is preferred over No: mbYesNoCancel gets Cancel, {mbYes, mbNo} gets No, and {mbYes,
    // mbAll} gets none.
    for (TMsgDlgBtn wanted : {mbCancel, mbNo})
        for (const auto& [b, kind] : shown)
            if (!escape && kind == wanted) escape = b;
    if (!escape && shown.size() == 1) escape = shown.front().first;
    if (escape) box.setEscapeButton(escape);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (const auto& [b, kind] : shown)
        if (b == clicked) return MsgDlgButtonResult(kind);
    // When no shown button was clicked, an escape button means mrCancel, else mrNone.
    return escape ? mrCancel : mrNone;
}

void ShowMessage(const String& message) {
    MessageDlg(message, mtCustom, TMsgDlgButtons{mbOK}, 0);
}

TFontDialog::TFontDialog(TComponent* AOwner)
    : TComponent(AOwner), FFont(std::make_unique<TFont>()) {
}

TFontDialog::~TFontDialog() = default;

bool TFontDialog::Execute() {
    QFontDialog dialog(FFont->ToQFont(), DialogParent());
    dialog.setObjectName(QStringLiteral("FontDialog"));
    dialog.setWindowTitle(QStringLiteral("Font"));
    // Qt's own dialog is used instead of the platform's, so its object name and title apply.
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted) return false;
    FFont->AssignQFont(dialog.selectedFont());
    return true;
}
