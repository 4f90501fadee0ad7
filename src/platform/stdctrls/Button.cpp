/*
 * The push button's clicked signal is sent back through the control as a CN_COMMAND/BN_CLICKED
 * message, so WndProc calls Click, which hands ModalResult to the parent form before the inherited
 * click runs. Enter and Esc arrive as CM_DIALOGKEY and are answered from the Default and Cancel
 * flags. TBitBtn fills caption, modal result, default and cancel from its Kind, shows the first
 * image of its glyph strip or a stock icon, and closes the form for bkClose.
 */
#include "Button.h"

#include "Forms.h"
#include "WindowHost.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>

// ---- TButton ------------------------------------------------------------------

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
    SetBounds(Left(), Top(), 75, 25);
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clBtnFace);
    // The click comes from the button's own notification, not from the
    // generic mouse handling.
    ControlStyle = {csSetCaption, csDoubleClicks};
}

QPushButton* TButton::PushButton() const {
    return qobject_cast<QPushButton*>(FWidget.data());
}

QWidget* TButton::CreateWindowHandle(const TCreateParams& params) {
    auto* button = new THostWidget<QPushButton>(this, false);
    button->setText(params.Caption);
    // The click goes through Perform rather than straight to Click, so anything overriding WndProc
    // sees it like other notifications.
    QObject::connect(button, &QPushButton::clicked, button, [this] {
        RunGuarded([this] { Perform(CN_COMMAND, MakeWParam(0, BN_CLICKED), 0); });
    });
    return button;
}

void TButton::CreateHandleDone() {
    PushButton()->setDefault(FDefault);
    // With autoDefault off, a focused button does not become the default on its own, and the
    // default state comes only from FDefault.
    PushButton()->setAutoDefault(false);
}

void TButton::TextChanged() {
    if (QPushButton* b = PushButton()) b->setText(Caption());
}

void TButton::SetDefault(bool value) {
    FDefault = value;
    if (QPushButton* b = PushButton()) b->setDefault(value);
}

void TButton::Click() {
    // Setting the form's modal result can lead to the button being destroyed, so the guard skips
    // the inherited click if it is gone.
    QPointer<TButton> self(this);
    if (FModalResult != mrNone)
        if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
    if (self) TWinControl::Click();
}

void TButton::WndProc(TMessage& m) {
    switch (m.Msg) {
    case CN_COMMAND:
        if (m.WParamHi() == BN_CLICKED) Click();
        return;
    case CM_DIALOGKEY: {
        const WORD key = WORD(m.WParam);
        // Enter clicks the focused button, or the default button when no
        // button has the focus; Esc clicks the cancel button.
        const bool focusedIsButton = qobject_cast<TButton*>(Screen()->ActiveControl()) != nullptr;
        // With another button focused, Enter reaches only that button, because the default button
        // is active only when no button has focus.
        const bool active = Focused() || (FDefault && !focusedIsButton);
        // CanFocus keeps hidden or disabled buttons from reacting, and Result = 1 marks the key as
        // used.
        if (((key == VK_RETURN && active) || (key == VK_ESCAPE && FCancel)) && CanFocus()) {
            Click();
            m.Result = 1;
        }
        return;
    }
    default:
        break;
    }
    TWinControl::WndProc(m);
}

void TButton::DefaultHandler(TMessage& m) {
    if (m.Msg == WM_GETDLGCODE) {
        m.Result = DLGC_BUTTON | (FDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
        return;
    }
    TWinControl::DefaultHandler(m);
}

// ---- TBitBtn ------------------------------------------------------------------

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner), FGlyph(std::make_unique<TBitmap>()) {
    FGlyph->OnChange = [this](TObject*) { ApplyGlyph(); };
}

TBitBtn::~TBitBtn() = default;

void TBitBtn::SetKind(TBitBtnKind value) {
    FKind = value;
    struct KindInfo {
        const char* caption;
        TModalResult result;
        bool isDefault, isCancel;
    };
    static const KindInfo kinds[] = {
        {"", mrNone, false, false},        {"OK", mrOk, true, false},
        {"Cancel", mrCancel, false, true}, {"&Help", mrNone, false, false},
        {"&Yes", mrYes, true, false},      {"&No", mrNo, false, true},
        {"&Close", mrNone, false, false},  {"Abort", mrAbort, false, true},
        {"&Retry", mrRetry, false, false}, {"&Ignore", mrIgnore, false, false},
        {"&All", mrAll, false, false},
    };
    // The kind is stored in every case, but while loading or for bkCustom the table is not
    // applied, so caption and modal result are left as they are. The table is indexed by the enum
    // value, so its order must follow TBitBtnKind.
    if (value == bkCustom || ComponentState().Contains(csLoading)) return;
    const KindInfo& k = kinds[value];
    SetCaption(QString::fromLatin1(k.caption));
    SetModalResult(k.result);
    SetDefault(k.isDefault);
    SetCancel(k.isCancel);
}

void TBitBtn::SetNumGlyphs(int value) {
    // For example, 6 becomes 4 and 0 becomes 1, which also keeps the width division below from
    // dividing by zero.
    FNumGlyphs = std::clamp(value, 1, 4);
    ApplyGlyph();
}

void TBitBtn::CreateHandleDone() {
    TButton::CreateHandleDone();
    ApplyGlyph();
}

void TBitBtn::ApplyGlyph() {
    QPushButton* b = PushButton();
    if (!b) return;
    if (FGlyph->Empty()) {
        if (FKind == bkOK)
            b->setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogOkButton));
        else if (FKind == bkCancel)
            b->setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogCancelButton));
        else if (FKind == bkClose)
            b->setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogCloseButton));
        else
            b->setIcon(QIcon());
        return;
    }
    // The first image of the strip is the normal glyph.
    const QImage strip = FGlyph->MaskedImage();
    // A 64-pixel strip with NumGlyphs 4 gives a 16-pixel icon cut from x 0.
    const int w = strip.width() / FNumGlyphs;
    b->setIcon(QIcon(QPixmap::fromImage(strip.copy(0, 0, w, strip.height()))));
    b->setIconSize(QSize(w, strip.height()));
}

void TBitBtn::Click() {
    // A Close button closes its form directly, with no modal result and no inherited click, and
    // only falls back to a normal click when it has no parent form.
    if (FKind == bkClose) {
        if (TCustomForm* form = GetParentForm(this)) {
            form->Close();
            return;
        }
    }
    TButton::Click();
}

void RegisterButtonClasses() {
    // Repeated calls register the classes only once.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterClasses<TButton, TBitBtn>();
}

// ---- Accessibility -------------------------------------------------------------------

void TButton::AccDoAction(int index) {
    // Action 0 is the only action, and a disabled button ignores it.
    if (index == 0 && Enabled()) Click();
}
