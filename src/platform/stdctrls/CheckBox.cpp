#include "CheckBox.h"

#include "Forms.h"
#include "WindowHost.h"

#include <QCheckBox>

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TWinControl(AOwner) {
    // OnClick comes from the box's own notification, not from the mouse.
    ControlStyle = {csSetCaption, csDoubleClicks};
    SetBounds(Left(), Top(), 97, 17);
    SetTabStop(true);
}

QCheckBox* TCustomCheckBox::CheckBox() const {
    return qobject_cast<QCheckBox*>(FWidget.data());
}

QWidget* TCustomCheckBox::CreateWindowHandle(const TCreateParams& params) {
    auto* box = new THostWidget<QCheckBox>(this, false);
    box->setText(params.Caption);
    QObject::connect(box, &QCheckBox::stateChanged, box, [this](int) {
        RunGuarded([this] { Perform(CN_COMMAND, MakeWParam(0, BN_CLICKED), 0); });
    });
    return box;
}

void TCustomCheckBox::CreateHandleDone() {
    ApplyState();
    CheckBox()->setLayoutDirection(FAlignment == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

void TCustomCheckBox::ApplyState() {
    QCheckBox* box = CheckBox();
    if (!box) return;
    const QSignalBlocker block(box);
    box->setTristate(FAllowGrayed || FState == cbGrayed);
    box->setCheckState(FState == cbChecked  ? Qt::Checked
                       : FState == cbGrayed ? Qt::PartiallyChecked
                                            : Qt::Unchecked);
}

void TCustomCheckBox::TextChanged() {
    if (QCheckBox* box = CheckBox()) box->setText(Caption());
}

void TCustomCheckBox::SetState(TCheckBoxState value) {
    if (value == cbGrayed && !FAllowGrayed && !ComponentState().Contains(csLoading))
        FAllowGrayed = true; // a grayed box must be able to show it
    if (FState == value) return;
    FState = value;
    ApplyState();
    if (!ComponentState().Contains(csLoading)) Click();
}

void TCustomCheckBox::SetAllowGrayed(bool value) {
    FAllowGrayed = value;
    if (!value && FState == cbGrayed) {
        SetState(cbUnchecked);
        return;
    }
    ApplyState();
}

void TCustomCheckBox::SetAlignment(TAlignment value) {
    if (value == taCenter)
        throw EInvalidOperation(
            QStringLiteral("A check box's Alignment is taLeftJustify or taRightJustify"));
    FAlignment = value;
    if (QCheckBox* box = CheckBox())
        box->setLayoutDirection(value == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

void TCustomCheckBox::Toggle() {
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
    if (m.Msg == CN_COMMAND && m.WParamHi() == BN_CLICKED) {
        // The box moved itself on; the state is ours to decide.
        QCheckBox* box = CheckBox();
        const TCheckBoxState shown = !box                                        ? FState
                                     : box->checkState() == Qt::Checked          ? cbChecked
                                     : box->checkState() == Qt::PartiallyChecked ? cbGrayed
                                                                                 : cbUnchecked;
        if (shown != FState) Toggle();
        ApplyState();
        return;
    }
    TWinControl::WndProc(m);
}

void TCustomCheckBox::DefaultHandler(TMessage& m) {
    if (m.Msg == WM_GETDLGCODE) {
        m.Result = DLGC_BUTTON;
        return;
    }
    TWinControl::DefaultHandler(m);
}

TCheckBox::TCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner) {
}
