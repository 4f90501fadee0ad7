/*
 * Implements a check box control that keeps its state in FState and mirrors it into a Qt check box
 * widget. A click in the widget does not change the widget's state itself. Instead it sends
 * CN_COMMAND/BN_CLICKED to the control; WndProc turns this into Toggle, then SetState, then
 * ShowState and ApplyState, so the control alone decides the next state and fires Click.
 * ApplyState only acts when a widget exists, so the state can be set before the handle is made and
 * is applied in CreateHandleDone.
 */
#include "CheckBox.h"

#include "Forms.h"
#include "WindowHost.h"

#include <QApplication>
#include <QCheckBox>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

namespace {
// The check box window: a click (mouse or Space) asks the control for the
// next state instead of changing it by itself.
class TCheckButton : public QCheckBox {
public:
    explicit TCheckButton(TCustomCheckBox* control) : FControl(control) {}

protected:
    void nextCheckState() override {
        // Not calling the base means Qt never advances the state by itself; the widget changes
        // only through ApplyState.
        RunGuarded([this] { FControl->Perform(CN_COMMAND, MakeWParam(0, BN_CLICKED), 0); });
    }

    // The box is drawn whole inside the window, however small the window
    // (a box shrunk into a grid cell), and its interior keeps the window
    // colour, so an unchecked box stays visible on any control colour (the
    // highlight of a grid's current row).
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.palette.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base));
        QStyleOptionButton box = option;
        box.rect = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
        box.rect = box.rect.intersected(rect());
        const int side = std::min(box.rect.width(), box.rect.height());
        // For example, a 13×13 indicator in a 10-pixel-high window intersects to 13×10 and is
        // squared to 10×10.
        box.rect.setSize(QSize(side, side));
        painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, box);
        QStyleOptionButton label = option;
        label.rect = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
        // Without a caption, only the indicator is drawn.
        if (!label.text.isEmpty()) painter.drawControl(QStyle::CE_CheckBoxLabel, label);
        // The focus rectangle needs both real widget focus and the style's focus flag.
        if (hasFocus() && (option.state & QStyle::State_HasFocus)) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(option);
            focus.rect = style()->subElementRect(QStyle::SE_CheckBoxFocusRect, &option, this);
            painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
    }

private:
    TCustomCheckBox* FControl;
};
} // namespace

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TWinControl(AOwner) {
    // OnClick comes from the box's own notification, not from the mouse.
    ControlStyle = {csSetCaption, csDoubleClicks};
    // Keeps the position and gives the default size of 97×17.
    SetBounds(Left(), Top(), 97, 17);
    SetTabStop(true);
}

QCheckBox* TCustomCheckBox::CheckBox() const {
    // Null when there is no widget or it is not a check box; callers test for this.
    return qobject_cast<QCheckBox*>(FWidget.data());
}

QWidget* TCustomCheckBox::CreateWindowHandle(const TCreateParams& params) {
    auto* box = new THostWidget<TCheckButton>(this, false, this);
    box->setText(params.Caption);
    return box;
}

void TCustomCheckBox::CreateHandleDone() {
    ApplyState();
    // taLeftJustify puts the caption on the left by laying the widget out right to left.
    CheckBox()->setLayoutDirection(FAlignment == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

void TCustomCheckBox::ApplyState() {
    QCheckBox* box = CheckBox();
    if (!box) return;
    // Tristate is on whenever grayed is allowed or already shown, so Qt can show the partial
    // state.
    box->setTristate(FAllowGrayed || FState == cbGrayed);
    box->setCheckState(FState == cbChecked  ? Qt::Checked
                       : FState == cbGrayed ? Qt::PartiallyChecked
                                            : Qt::Unchecked);
}

void TCustomCheckBox::TextChanged() {
    if (QCheckBox* box = CheckBox()) box->setText(Caption());
}

void TCustomCheckBox::SetState(TCheckBoxState value) {
    // While loading, a grayed state does not switch AllowGrayed on.
    if (value == cbGrayed && !FAllowGrayed && !ComponentState().Contains(csLoading))
        FAllowGrayed = true; // a grayed box must be able to show it
    // An unchanged state fires no Click.
    if (FState == value) return;
    ShowState(value);
    if (!ComponentState().Contains(csLoading)) Click();
}

void TCustomCheckBox::ShowState(TCheckBoxState value) {
    // The accessibility notification fires only on a real change; ShowState itself fires no Click.
    const bool changed = FState != value;
    FState = value;
    ApplyState();
    if (changed) AccNotify(TAccEvent::StateChanged);
}

void TCustomCheckBox::SetAllowGrayed(bool value) {
    FAllowGrayed = value;
    if (!value && FState == cbGrayed) {
        // Leaving the grayed state goes through SetState, so Click fires.
        SetState(cbUnchecked);
        return;
    }
    ApplyState();
}

void TCustomCheckBox::SetAlignment(TAlignment value) {
    // Centre is rejected with an exception and FAlignment stays as it was.
    if (value == taCenter)
        throw EInvalidOperation(
            QStringLiteral("A check box's Alignment is taLeftJustify or taRightJustify"));
    FAlignment = value;
    if (QCheckBox* box = CheckBox())
        box->setLayoutDirection(value == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

void TCustomCheckBox::Toggle() {
    // The cycle is unchecked, grayed (when allowed), checked, then unchecked again; without grayed
    // it alternates between unchecked and checked.
    switch (FState) {
    case cbUnchecked:
        SetState(FAllowGrayed ? cbGrayed : cbChecked);
        break;
    case cbChecked:
        SetState(cbUnchecked);
        break;
    case cbGrayed:
        SetState(cbChecked);
        break;
    }
}

void TCustomCheckBox::WndProc(TMessage& m) {
    // The high word of WParam carries the notification code.
    if (m.Msg == CN_COMMAND && m.WParamHi() == BN_CLICKED) {
        Toggle();
        return;
    }
    TWinControl::WndProc(m);
}

void TCustomCheckBox::DefaultHandler(TMessage& m) {
    if (m.Msg == WM_GETDLGCODE) {
        // DLGC_BUTTON lets dialog navigation treat the control as a button.
        m.Result = DLGC_BUTTON;
        return;
    }
    TWinControl::DefaultHandler(m);
}

TCheckBox::TCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner) {
}

// ---- Accessibility -------------------------------------------------------------------

TAccStates TCustomCheckBox::AccState() const {
    TAccStates s = TWinControl::AccState();
    s.Include(asCheckable);
    // A grayed box reports checkable but not checked; AccValue tells the states apart.
    if (FState == cbChecked) s.Include(asChecked);
    return s;
}

String TCustomCheckBox::AccValue() const {
    switch (FState) {
    case cbChecked:
        return QStringLiteral("checked");
    case cbGrayed:
        return QStringLiteral("partially checked");
    default:
        return QStringLiteral("not checked");
    }
}

void TCustomCheckBox::AccDoAction(int index) {
    // Only action 0 exists, and it toggles only while the control is enabled.
    if (index == 0 && Enabled()) Toggle();
}
